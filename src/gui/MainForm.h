// The main window: the table list, the script pane, the toolbar with the
// group name and six commands, and the status line.
#pragma once

#include "generator/Findings.h"
#include "generator/ProcedureOptions.h"
#include "generator/ProcedureScript.h"
#include "gui/SaveDialog.h"
#include "session/ProjectData.h"
#include "settings/IniFile.h"

#include <QMainWindow>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QLineEdit;
class QListView;
class QSplitter;
class QStringListModel;
class QToolBar;

namespace quillet {

class ScriptPane;
class TOptionsForm;

class TMainForm : public QMainWindow, public ScriptWriter {
 public:
  // A window over the open connection of project; both project and config
  // must outlive it.
  TMainForm(TProjectData& project, const IniFile& config, QWidget* parent = nullptr);

  // The dialog the Options command shows.
  void SetOptionsForm(TOptionsForm* form) { optionsForm_ = form; }
  // How Save as runs its file dialog; modally unless told otherwise.
  void SetSaveDialogRunner(SaveDialogRunner run) { runSaveDialog_ = std::move(run); }

  // Loads the table that tableName names and appends its block to the pane,
  // under the options of the last Create define and the group box's text.
  // Throws the load's error; nothing of the table is appended then.
  void GenerateProcedures(const std::string& tableName);

  // Appends text and CR LF at the end of the pane (AddBlankLine and
  // AddFormattedLine append through it).
  void AddLine(std::string_view text) override;

  // The first showing fills the table list and restores the placement, the
  // list width and the group name.
  void setVisible(bool visible) override;

 protected:
  // Stores the placement, the list width and the group name; a refused
  // write is reported and the window closes without the rest.
  void closeEvent(QCloseEvent* event) override;
  // The toolbar cannot be hidden: no context menu.
  QMenu* createPopupMenu() override { return nullptr; }

 private:
  void FormShow();
  void FormCloseQuery();
  int ListWidth() const;
  void SetListWidth(int width);

  void Button1Click();  // Create define
  void Button2Click();  // Copy to clipboard
  void Button3Click();  // Select All
  void Button4Click();  // Save as...
  void OptionsBtnClick();
  void CloseBtnClick();

  // The findings of the last Create define: a count at the right of the
  // status line, which shows or hides their list under the table list.
  void ShowFindings();
  void AttentionClick();
  // Moves the pane's caret to the block of the finding's table.
  void FindingDoubleClick(QListWidgetItem* item);

  TProjectData& project_;
  const IniFile& config_;
  TOptionsForm* optionsForm_ = nullptr;
  SaveDialogRunner runSaveDialog_ = RunSaveDialogModally;
  ProcedureOptions options_;
  bool shown_ = false;
  QString lastSaveName_;
  // The table list entries in list order, byte for byte as the catalog gave
  // them; the list's model holds their display texts.
  std::vector<std::string> entries_;
  std::vector<Finding> findings_;
  std::map<std::string, int> blockLines_;  // entry -> line of its block's comment

  QToolBar* ToolBar;
  QLineEdit* GroupEdit;
  QListView* ListView;
  QStringListModel* listModel_;
  QSplitter* Splitter;
  ScriptPane* Memo;
  QLabel* statusText_;
  QSplitter* leftSplitter_;
  QListWidget* FindingsList;
  QToolButton* AttentionBtn;
};

}  // namespace quillet
