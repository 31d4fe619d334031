#include "gui/MainForm.h"

#include "catalog/Catalog.h"
#include "generator/GenerationRun.h"
#include "gui/Artwork.h"
#include "gui/ErrorReport.h"
#include "gui/OptionsForm.h"
#include "gui/Placement.h"
#include "gui/SaveDialog.h"
#include "gui/ScriptPane.h"
#include "session/TableOrder.h"
#include "settings/Configuration.h"

#include <QAction>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTextBlock>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace quillet {
namespace {

// The designed placement, also the default when the configuration has none.
constexpr QRect kDesignedBounds(122, 107, 646, 434);
constexpr int kDesignedListWidth = 297;

std::string Bytes(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

enum WindowStateCode { kNormal = 0, kMinimised = 1, kMaximised = 2 };

}  // namespace

TMainForm::TMainForm(TProjectData& project, const IniFile& config, QWidget* parent)
    : QMainWindow(parent), project_(project), config_(config) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Quillet 1.0"));
  setWindowIcon(ApplicationIcon());

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setMovable(false);
  ToolBar->setFloatable(false);
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->toggleViewAction()->setVisible(false);
  ToolBar->setContentsMargins(2, 0, 0, 0);
  addToolBar(Qt::TopToolBarArea, ToolBar);

  GroupEdit = new QLineEdit(QStringLiteral("UserGroup"), ToolBar);
  GroupEdit->setObjectName(QStringLiteral("GroupEdit"));
  GroupEdit->setToolTip(QStringLiteral("UserGroup for grant command"));
  GroupEdit->setFixedWidth(115);
  ToolBar->addWidget(GroupEdit);
  ToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton1"));

  const auto command = [this](const char* name, const char* tip, ToolImage image, void (TMainForm::*handler)()) {
    QAction* action = ToolBar->addAction(ToolIcon(image), QString::fromLatin1(tip));
    action->setToolTip(QString::fromLatin1(tip));
    QWidget* button = ToolBar->widgetForAction(action);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    connect(action, &QAction::triggered, this, handler);
  };
  command("NewBtn", "Create define", ToolImage::CreateDefine, &TMainForm::Button1Click);
  command("CopyBtn", "Copy to clipboard", ToolImage::Copy, &TMainForm::Button2Click);
  command("SelAllBtn", "Select All", ToolImage::SelectAll, &TMainForm::Button3Click);
  command("SaveBtn", "Save as...", ToolImage::Save, &TMainForm::Button4Click);
  command("OptionsBtn", "Options", ToolImage::Options, &TMainForm::OptionsBtnClick);
  ToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton2"));
  command("CloseBtn", "Close", ToolImage::Close, &TMainForm::CloseBtnClick);

  listModel_ = new QStringListModel(this);
  ListView = new QListView;
  ListView->setObjectName(QStringLiteral("ListView"));
  // Item texts in columns, as many as the width takes.
  ListView->setViewMode(QListView::ListMode);
  ListView->setFlow(QListView::TopToBottom);
  ListView->setWrapping(true);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setUniformItemSizes(true);
  ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setModel(listModel_);
  ListView->setMinimumWidth(30);

  Memo = new ScriptPane;
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setMinimumWidth(30);

  Splitter = new QSplitter(Qt::Horizontal);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setHandleWidth(3);
  Splitter->setChildrenCollapsible(false);
  // The findings list stands under the table list, never over the pane.
  FindingsList = new QListWidget;
  FindingsList->setObjectName(QStringLiteral("FindingsList"));
  FindingsList->setUniformItemSizes(true);
  FindingsList->setToolTip(QStringLiteral("Double-click a finding to go to its table's procedures"));
  FindingsList->hide();
  connect(FindingsList, &QListWidget::itemDoubleClicked, this, &TMainForm::FindingDoubleClick);
  leftSplitter_ = new QSplitter(Qt::Vertical);
  leftSplitter_->setChildrenCollapsible(false);
  leftSplitter_->addWidget(ListView);
  leftSplitter_->addWidget(FindingsList);
  leftSplitter_->setStretchFactor(0, 3);
  leftSplitter_->setStretchFactor(1, 1);

  Splitter->addWidget(leftSplitter_);
  Splitter->addWidget(Memo);
  // A wider or narrower window changes the pane; the list keeps its width.
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  setCentralWidget(Splitter);

  statusText_ = new QLabel(QStringLiteral("Quillet for Brantor with Microsoft SQL Server 6.x"));
  statusText_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->setSizeGripEnabled(true);
  statusBar()->addWidget(statusText_, 1);
  AttentionBtn = new QToolButton;
  AttentionBtn->setObjectName(QStringLiteral("AttentionBtn"));
  AttentionBtn->setAutoRaise(true);
  AttentionBtn->setCheckable(true);
  AttentionBtn->setFocusPolicy(Qt::NoFocus);
  AttentionBtn->setToolTip(QStringLiteral("Show the tables whose procedures the server will reject"));
  AttentionBtn->hide();
  connect(AttentionBtn, &QToolButton::clicked, this, &TMainForm::AttentionClick);
  statusBar()->addPermanentWidget(AttentionBtn);

  setTabOrder(ListView, Memo);
  setTabOrder(Memo, GroupEdit);
  ListView->setFocus(Qt::OtherFocusReason);

  move(kDesignedBounds.topLeft());
  resize(kDesignedBounds.size());
  SetListWidth(kDesignedListWidth);
}

void TMainForm::setVisible(bool visible) {
  if (visible && !shown_) {
    shown_ = true;
    Reported([this] { FormShow(); });
  }
  QMainWindow::setVisible(visible);
}

void TMainForm::FormShow() {
  std::vector<std::string> list;
  GetTableNames(project_.Database(), "*.*", true, false, list);
  SortTableNames(list);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(list.size()));
  for (const std::string& entry : list) texts.append(QString::fromLocal8Bit(entry));
  entries_ = std::move(list);
  listModel_->setStringList(texts);

  const int state = config_.ReadInteger("MainForm", "WindowState", kNormal);
  if (state == kMinimised) setWindowState(Qt::WindowMinimized);
  else if (state == kMaximised) setWindowState(Qt::WindowMaximized);

  SetListWidth(config_.ReadInteger("Splitter", "Width", ListWidth()));

  if (state != kMinimised && state != kMaximised) {
    // Each read in turn, each defaulting to the value in force; bounds no
    // screen could show are mended before the window takes them.
    const QRect stored(config_.ReadInteger("MainForm", "Left", x()), config_.ReadInteger("MainForm", "Top", y()),
                       config_.ReadInteger("MainForm", "Width", width()),
                       config_.ReadInteger("MainForm", "Height", height()));
    const QRect placed = PlaceOnScreens(stored, kDesignedBounds, AvailableScreenAreas());
    move(placed.topLeft());
    resize(placed.size());
  }

  GroupEdit->setText(QString::fromLocal8Bit(config_.ReadString("Settings", "GroupName", "UserGroup")));
}

int TMainForm::ListWidth() const {
  return Splitter->sizes().value(0);
}

void TMainForm::SetListWidth(int width) {
  // The pane takes the rest; the splitter settles the sum at the next layout.
  Splitter->setSizes({width, std::max(0, Splitter->width() - width - Splitter->handleWidth())});
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A settings file that cannot be written is reported, and the window
  // closes all the same, without the settings not yet written: refusing
  // would leave the user no way out of the program.
  Reported([this] { FormCloseQuery(); });
  event->accept();
}

void TMainForm::FormCloseQuery() {
  config_.WriteInteger("Splitter", "Width", ListWidth());
  const int state = isMinimized() ? kMinimised : (isMaximized() || isFullScreen()) ? kMaximised : kNormal;
  config_.WriteInteger("MainForm", "WindowState", state);
  if (state == kNormal) {
    config_.WriteInteger("MainForm", "Left", x());
    config_.WriteInteger("MainForm", "Top", y());
    config_.WriteInteger("MainForm", "Width", width());
    config_.WriteInteger("MainForm", "Height", height());
  }
  config_.WriteString("Settings", "GroupName", Bytes(GroupEdit->text()));
}

void TMainForm::GenerateProcedures(const std::string& tableName) {
  ScriptPane::Appender appender(*Memo);
  GenerateScript(project_.Database(), {tableName}, options_, Bytes(GroupEdit->text()),
                 [&appender](const std::string&, const TableDefinitions&, std::string_view block) {
                   appender.Append(block);
                 });
}

void TMainForm::AddLine(std::string_view text) {
  ScriptPane::Appender appender(*Memo);
  appender.Append(text);
  appender.Append("\r\n");
}

void TMainForm::Button1Click() {
  Reported([this] {
    Memo->clear();
    options_ = ReadProcedureOptions(config_);
    // The selected entries in list order, whatever order they were picked in.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ListView->selectionModel()->selection())
      for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> tables;
    tables.reserve(rows.size());
    for (int row : rows) tables.push_back(entries_[static_cast<std::size_t>(row)]);
    findings_.clear();
    blockLines_.clear();
    try {
      // Whole blocks go into the pane as they come; a failing table ends
      // the run with the complete blocks before it in place.
      ScriptPane::Appender appender(*Memo);
      GenerateScript(project_.Database(), tables, options_, Bytes(GroupEdit->text()),
                     [this, &appender](const std::string& entry, const TableDefinitions& table, std::string_view block) {
                       // The block opens with an empty line; its comment follows.
                       blockLines_[entry] = Memo->document()->blockCount();
                       appender.Append(block);
                       for (Finding& finding : FindProblems(entry, table, options_)) findings_.push_back(std::move(finding));
                     });
    } catch (...) {
      ShowFindings();
      throw;
    }
    ShowFindings();
    Memo->setFocus(Qt::OtherFocusReason);
    Memo->moveCursor(QTextCursor::End);
  });
}

void TMainForm::ShowFindings() {
  FindingsList->clear();
  std::size_t tables = 0;
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromLocal8Bit(findings_[i].message), FindingsList);
    item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    // A table's findings stand together.
    if (i == 0 || findings_[i].table != findings_[i - 1].table) ++tables;
  }
  AttentionBtn->setText(QString::fromLocal8Bit(AttentionText(tables)));
  AttentionBtn->setVisible(tables > 0);
  if (tables == 0) AttentionBtn->setChecked(false);
  FindingsList->setVisible(tables > 0 && AttentionBtn->isChecked());
}

void TMainForm::AttentionClick() {
  FindingsList->setVisible(AttentionBtn->isChecked() && FindingsList->count() > 0);
}

void TMainForm::FindingDoubleClick(QListWidgetItem* item) {
  const auto line = blockLines_.find(findings_.at(item->data(Qt::UserRole).toULongLong()).table);
  if (line == blockLines_.end()) return;
  QTextCursor cursor(Memo->document()->findBlockByNumber(line->second));
  Memo->setTextCursor(cursor);
  Memo->centerCursor();
  Memo->setFocus(Qt::OtherFocusReason);
}

void TMainForm::Button2Click() {
  Memo->copy();
}

void TMainForm::Button3Click() {
  Memo->selectAll();
}

void TMainForm::Button4Click() {
  Reported([this] {
    const QString path = ChooseSaveFile(this, lastSaveName_, runSaveDialog_);
    if (path.isEmpty()) return;
    lastSaveName_ = path;
    SaveScriptFile(Bytes(path), Memo->Script());
  });
}

void TMainForm::OptionsBtnClick() {
  if (optionsForm_) optionsForm_->exec();
}

void TMainForm::CloseBtnClick() {
  close();
}

}  // namespace quillet
