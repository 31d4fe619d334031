// The main window: the table list, the script pane, the toolbar with the
// group name and six commands, and the status line.
#pragma once

#include "generator/BackgroundRun.h"
#include "generator/Findings.h"
#include "generator/ProcedureOptions.h"
#include "generator/ProcedureScript.h"
#include "generator/ScriptForecast.h"
#include "gui/SaveDialog.h"
#include "session/ProjectData.h"
#include "settings/IniFile.h"

#include <QMainWindow>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QLineEdit;
class QListView;
class QSplitter;
class QStringListModel;
class QStyledItemDelegate;
class QToolBar;

namespace quillet {

class FindBar;
class ReadyBlocks;
class ScriptPane;
class TableListFilter;
class TOptionsForm;

class TMainForm : public QMainWindow, public ScriptWriter {
 public:
  // A window over the open connection of project; both project and config
  // must outlive it.
  TMainForm(TProjectData& project, const IniFile& config, QWidget* parent = nullptr);
  // Waits for the worker of a run that is still going or being stopped.
  ~TMainForm() override;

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

  // Whether a Create define is still writing.
  bool RunInProgress() const { return run_ != nullptr; }

 protected:
  // Stores the placement, the list width and the group name in one write;
  // a refused write is reported and the window closes without them. A run
  // still going is cancelled, not waited for: the window goes at once.
  void closeEvent(QCloseEvent* event) override;
  // The toolbar cannot be hidden: no context menu.
  QMenu* createPopupMenu() override { return nullptr; }

 private:
  void FormShow();
  void FormCloseQuery();
  int ListWidth() const;
  void SetListWidth(int width);

  void Button1Click();  // Create define: starts the run
  // Takes what the run has finished into the pane, a portion at a time, and
  // shows the progress; after the last portion ends the run. An error on
  // the way is reported and stops the run.
  void RunTick();
  void TakePortions();
  // The room the pane should make now for the run's script, or zero.
  std::size_t RoomWanted() const;
  // Puts a portion's blocks into the pane and keeps its findings.
  void LoadPortion(BackgroundRun::Portion& portion);
  void EndRun(const std::exception_ptr& error);
  void CancelRun();
  // Cancels the run and leaves its worker to end by itself; the pane keeps
  // the blocks it holds.
  void AbandonRun();
  // Says in the status line, until the next Create define, that the script
  // holds the blocks of done of total tables only.
  void ShowStopped(std::size_t done, std::size_t total);
  // Disables what must not change while a run goes on, and shows its
  // progress in the status line instead of the status text.
  void ShowRunning(bool running);
  // The selected entries that the filter shows, in list order.
  std::vector<std::string> ChosenTables() const;
  void FilterChanged();

  void Button2Click();  // Copy to clipboard
  void Button3Click();  // Select All
  void Button4Click();  // Save as...
  void OptionsBtnClick();
  void CloseBtnClick();

  // Gives every command its keys, named in its tool tip; they work from
  // the list, the filter and the pane alike.
  void GiveShortcuts();
  // Shows for a few seconds what the last command did, in the status
  // text's place; then the status line shows its state again.
  void Tell(const QString& what);
  // The status line's page for the window's state: the status text, or the
  // run's progress while a run goes on.
  void ShowState();
  // The status line's word on a finished Create define of tables tables.
  void TellRunOutcome(std::size_t tables);
  // Whether the pane's text may go: true when it holds no edits made since
  // the last Create define or save, or the user agrees to discard them.
  bool MayDiscardEdits();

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
  std::map<std::string, int> blockLines_;  // entry with findings -> line of its block's comment
  std::unique_ptr<BackgroundRun> run_;       // the run going on, if any
  std::size_t runDone_ = 0;                  // its tables in the pane
  ScriptForecast forecast_{0};               // of its script's size
  std::size_t runRoom_ = 0;                  // the room the pane has made for it
  bool roomRefused_ = false;                 // no more room to be had in this run
  std::unique_ptr<ReadyBlocks> roomBlocks_;  // the next room's memory, being made ready
  std::unique_ptr<BackgroundRun> stopping_;  // a cancelled run whose worker may still be ending

  QToolBar* ToolBar;
  QLineEdit* GroupEdit;
  QListView* ListView;
  QStringListModel* listModel_;
  TableListFilter* listFilter_;
  QStyledItemDelegate* listDelegate_;
  QLineEdit* FilterEdit;
  QLabel* FilterCount;
  QSplitter* Splitter;
  ScriptPane* Memo;
  FindBar* findBar_;
  // The status line's own part: the status text, a run's progress while it
  // goes on, or a word on what a command did, as pages of one widget, so
  // that only one of them ever shows.
  QStackedWidget* statusPages_;
  QLabel* statusText_;
  QWidget* runPage_;
  QLabel* statusTold_;
  QTimer* toldTimer_;
  QProgressBar* RunProgress;
  QLabel* RunText;
  QToolButton* CancelRunBtn;
  QTimer* runTimer_;
  QAction* newAction_;
  QAction* copyAction_;
  QAction* selectAllAction_;
  QAction* saveAction_;
  QAction* optionsAction_;
  QAction* cancelAction_;
  QSplitter* leftSplitter_;
  QListWidget* FindingsList;
  QToolButton* AttentionBtn;
};

}  // namespace quillet
