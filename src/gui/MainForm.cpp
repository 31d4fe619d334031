#include "gui/MainForm.h"

#include "catalog/Catalog.h"
#include "common/ProtectedFiles.h"
#include "common/VisibleText.h"
#include "generator/GenerationRun.h"
#include "generator/Names.h"
#include "gui/Artwork.h"
#include "gui/ErrorReport.h"
#include "gui/FindBar.h"
#include "gui/FreedMemory.h"
#include "gui/OptionsForm.h"
#include "gui/Placement.h"
#include "gui/SaveDialog.h"
#include "gui/ScriptPane.h"
#include "gui/TableListFilter.h"
#include "session/TableOrder.h"
#include "settings/Configuration.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QSplitter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QStringListModel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace quillet {
namespace {

// The designed placement, also the default when the configuration has none.
constexpr QRect kDesignedBounds(122, 107, 646, 434);
constexpr int kDesignedListWidth = 297;

// How often a run that has nothing finished looks again; how much of a
// run's finished blocks are taken into the pane at a time; and how long
// and how much one turn of the event loop may go on taking them, waiting
// for the worker meanwhile: little enough that the window keeps painting
// and answering, enough that the pane keeps up and that it does not
// repaint for every few blocks.
constexpr int kRunPollMs = 10;
// How often a tick looks whether a room's memory is ready, while the pane
// can take no more before it (the run waits meanwhile) or has taken all
// there is.
constexpr int kRoomPollMs = 1;
constexpr std::size_t kPortionBytes = 256 * 1024;
constexpr int kTickMs = 20;
constexpr std::size_t kTickBytes = 2 * 1024 * 1024;
// How long the status line tells what the last command did.
constexpr int kToldMs = 6000;

const QString kStatusText = QStringLiteral("Quillet for Brantor with Microsoft SQL Server 6.x");

std::string Bytes(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

enum WindowStateCode { kNormal = 0, kMinimised = 1, kMaximised = 2 };

// The table list lays its items out in cells of one size, which keeps a
// list of 100,000 quick; Qt takes that size from one sample item, which
// would cut longer names short. Every cell is as wide as the widest text.
class UniformWidthDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void SetTextWidth(int width) { textWidth_ = width; }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int sampleWidth = option.fontMetrics.horizontalAdvance(index.data().toString());
    size.setWidth(size.width() + std::max(0, textWidth_ - sampleWidth));
    // A name wider than the list is cut with an ellipsis, its whole text in
    // the tool tip, rather than clipped at the list's edge.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
      if (const int room = view->viewport()->width(); room > 0) size.setWidth(std::min(size.width(), room));
    return size;
  }

 private:
  int textWidth_ = 0;
};

// The width of the widest of texts, measured on the longest few of them.
int WidestText(const QStringList& texts, const QFontMetrics& metrics) {
  constexpr qsizetype kMeasured = 64;
  std::vector<qsizetype> order(static_cast<std::size_t>(texts.size()));
  for (qsizetype i = 0; i < texts.size(); ++i) order[static_cast<std::size_t>(i)] = i;
  const auto measured = order.begin() + std::min<qsizetype>(kMeasured, texts.size());
  std::partial_sort(order.begin(), measured, order.end(),
                    [&texts](qsizetype a, qsizetype b) { return texts[a].size() > texts[b].size(); });
  int widest = 0;
  for (auto i = order.begin(); i != measured; ++i) widest = std::max(widest, metrics.horizontalAdvance(texts[*i]));
  return widest;
}

}  // namespace

TMainForm::TMainForm(TProjectData& project, const IniFile& config, QWidget* parent)
    : QMainWindow(parent), project_(project), config_(config) {
  setObjectName(QStringLiteral("MainForm"));
  // The window's icon is the application's, drawn once for every window.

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
  // A control character in the grant line would put text of its own on a
  // line of the script: the box takes none, typed or pasted.
  GroupEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[^\\x{0}-\\x{1F}\\x{7F}-\\x{9F}\\x{2028}\\x{2029}]*")), GroupEdit));
  ToolBar->addWidget(GroupEdit);
  ToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton1"));

  const auto command = [this](const char* name, const char* tip, ToolImage image, void (TMainForm::*handler)()) {
    QAction* action = ToolBar->addAction(ToolIcon(image), QString::fromLatin1(tip));
    action->setToolTip(QString::fromLatin1(tip));
    QWidget* button = ToolBar->widgetForAction(action);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  newAction_ = command("NewBtn", "Create define", ToolImage::CreateDefine, &TMainForm::Button1Click);
  copyAction_ = command("CopyBtn", "Copy to clipboard", ToolImage::Copy, &TMainForm::Button2Click);
  selectAllAction_ = command("SelAllBtn", "Select All", ToolImage::SelectAll, &TMainForm::Button3Click);
  saveAction_ = command("SaveBtn", "Save as...", ToolImage::Save, &TMainForm::Button4Click);
  optionsAction_ = command("OptionsBtn", "Options", ToolImage::Options, &TMainForm::OptionsBtnClick);
  ToolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton2"));
  command("CloseBtn", "Close", ToolImage::Close, &TMainForm::CloseBtnClick);

  listModel_ = new QStringListModel(this);
  listFilter_ = new TableListFilter(entries_, this);
  listFilter_->setSourceModel(listModel_);
  FilterEdit = new QLineEdit;
  FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
  FilterEdit->setPlaceholderText(QStringLiteral("Filter tables"));
  FilterEdit->setToolTip(
      QStringLiteral("Shows the tables whose names contain this text, letter case ignored.\n"
                     "With * or ? it is a pattern for the whole name: * stands for any run of characters, "
                     "? for exactly one character."));
  FilterEdit->setClearButtonEnabled(true);
  connect(FilterEdit, &QLineEdit::textChanged, this, &TMainForm::FilterChanged);
  FilterCount = new QLabel;
  FilterCount->setObjectName(QStringLiteral("FilterCount"));
  ListView = new QListView;
  ListView->setObjectName(QStringLiteral("ListView"));
  // Item texts in columns, as many as the width takes.
  ListView->setViewMode(QListView::ListMode);
  ListView->setFlow(QListView::TopToBottom);
  ListView->setWrapping(true);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setUniformItemSizes(true);
  listDelegate_ = new UniformWidthDelegate(ListView);
  ListView->setItemDelegate(listDelegate_);
  ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setModel(listFilter_);
  auto* tablePanel = new QWidget;
  tablePanel->setMinimumWidth(30);
  auto* filterRow = new QHBoxLayout;
  filterRow->setContentsMargins(0, 0, 0, 0);
  filterRow->addWidget(FilterEdit, 1);
  filterRow->addWidget(FilterCount);
  auto* tableLayout = new QVBoxLayout(tablePanel);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(2);
  tableLayout->addLayout(filterRow);
  tableLayout->addWidget(ListView, 1);

  Memo = new ScriptPane;
  Memo->setObjectName(QStringLiteral("Memo"));
  findBar_ = new FindBar(*Memo);
  auto* scriptPanel = new QWidget;
  scriptPanel->setMinimumWidth(30);
  auto* scriptLayout = new QVBoxLayout(scriptPanel);
  scriptLayout->setContentsMargins(0, 0, 0, 0);
  scriptLayout->setSpacing(0);
  scriptLayout->addWidget(Memo, 1);
  scriptLayout->addWidget(findBar_);
  const auto shortcut = [this](const QKeySequence& keys, auto handler) {
    auto* action = new QAction(this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
  };
  shortcut(QKeySequence::Find, [this] { findBar_->Open(); });
  shortcut(QKeySequence::FindNext, [this] { findBar_->FindNext(); });
  shortcut(QKeySequence::FindPrevious, [this] { findBar_->FindPrevious(); });
  cancelAction_ = shortcut(QKeySequence(Qt::Key_Escape), [this] { CancelRun(); });
  cancelAction_->setEnabled(false);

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
  leftSplitter_->addWidget(tablePanel);
  leftSplitter_->addWidget(FindingsList);
  leftSplitter_->setStretchFactor(0, 3);
  leftSplitter_->setStretchFactor(1, 1);

  Splitter->addWidget(leftSplitter_);
  Splitter->addWidget(scriptPanel);
  // A wider or narrower window changes the pane; the list keeps its width.
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  setCentralWidget(Splitter);

  statusText_ = new QLabel(kStatusText);
  statusText_->setObjectName(QStringLiteral("StatusText"));
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->setSizeGripEnabled(true);
  // A run's progress takes the status text's place while it goes on.
  RunProgress = new QProgressBar;
  RunProgress->setObjectName(QStringLiteral("RunProgress"));
  RunProgress->setMaximumWidth(160);
  RunProgress->setTextVisible(false);
  RunText = new QLabel;
  RunText->setObjectName(QStringLiteral("RunText"));
  CancelRunBtn = new QToolButton;
  CancelRunBtn->setObjectName(QStringLiteral("CancelRunBtn"));
  CancelRunBtn->setText(QStringLiteral("Cancel"));
  CancelRunBtn->setToolTip(QStringLiteral("Stop the run (Esc)"));
  CancelRunBtn->setFocusPolicy(Qt::NoFocus);
  connect(CancelRunBtn, &QToolButton::clicked, this, &TMainForm::CancelRun);
  runPage_ = new QWidget;
  auto* runRow = new QHBoxLayout(runPage_);
  runRow->setContentsMargins(0, 0, 0, 0);
  runRow->addWidget(RunProgress);
  runRow->addWidget(RunText, 1);
  runRow->addWidget(CancelRunBtn);
  statusTold_ = new QLabel;
  statusTold_->setObjectName(QStringLiteral("StatusTold"));
  toldTimer_ = new QTimer(this);
  toldTimer_->setSingleShot(true);
  connect(toldTimer_, &QTimer::timeout, this, &TMainForm::ShowState);
  statusPages_ = new QStackedWidget;
  statusPages_->addWidget(statusText_);
  statusPages_->addWidget(runPage_);
  statusPages_->addWidget(statusTold_);
  statusBar()->addWidget(statusPages_, 1);
  runTimer_ = new QTimer(this);
  runTimer_->setSingleShot(true);
  connect(runTimer_, &QTimer::timeout, this, &TMainForm::RunTick);
  AttentionBtn = new QToolButton;
  AttentionBtn->setObjectName(QStringLiteral("AttentionBtn"));
  AttentionBtn->setAutoRaise(true);
  AttentionBtn->setCheckable(true);
  AttentionBtn->setFocusPolicy(Qt::NoFocus);
  AttentionBtn->setToolTip(QStringLiteral("Show the tables whose procedures the server will reject"));
  AttentionBtn->hide();
  connect(AttentionBtn, &QToolButton::clicked, this, &TMainForm::AttentionClick);
  statusBar()->addPermanentWidget(AttentionBtn);

  GiveShortcuts();

  setTabOrder(ListView, Memo);
  setTabOrder(Memo, GroupEdit);
  setTabOrder(GroupEdit, FilterEdit);
  ListView->setFocus(Qt::OtherFocusReason);

  move(kDesignedBounds.topLeft());
  resize(kDesignedBounds.size());
  SetListWidth(kDesignedListWidth);
  FilterChanged();
}

TMainForm::~TMainForm() = default;

void TMainForm::setVisible(bool visible) {
  if (visible && !shown_) {
    shown_ = true;
    Reported([this] { FormShow(); });
  }
  QMainWindow::setVisible(visible);
}

void TMainForm::FormShow() {
  // The application title as the logon left it ("ann - Quillet") and
  // nothing of its own: desktops show a window's title followed by the
  // application's display name unless the title ends with it, so that a
  // title "Quillet 1.0" read "Quillet 1.0 — ann - Quillet".
  setWindowTitle(QGuiApplication::applicationDisplayName());
  std::vector<std::string> list;
  GetTableNames(project_.Database(), "*.*", true, false, list);
  SortTableNames(list);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(list.size()));
  // A control character in a name is shown, never acted on by the list.
  for (const std::string& entry : list) texts.append(QString::fromLocal8Bit(VisibleText(entry)));
  static_cast<UniformWidthDelegate*>(listDelegate_)->SetTextWidth(WidestText(texts, ListView->fontMetrics()));
  entries_ = std::move(list);
  listModel_->setStringList(texts);
  FilterChanged();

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

  GroupEdit->setText(QString::fromLocal8Bit(ReadGroupName(config_)));
}

int TMainForm::ListWidth() const {
  return Splitter->sizes().value(0);
}

void TMainForm::SetListWidth(int width) {
  // The pane takes the rest; the splitter settles the sum at the next layout.
  Splitter->setSizes({width, std::max(0, Splitter->width() - width - Splitter->handleWidth())});
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!MayDiscardEdits()) {
    event->ignore();
    return;
  }
  // The worker of a run still going ends by itself once its read is
  // interrupted; the process waits for it after the window has gone.
  if (run_) AbandonRun();
  // A settings file that cannot be written is reported, and the window
  // closes all the same: refusing would leave the user no way out of the
  // program.
  Reported([this] { FormCloseQuery(); });
  event->accept();
}

void TMainForm::FormCloseQuery() {
  // One rewrite of the file for all of them: a large file is read and
  // written once, and a refused write leaves none of them written.
  std::vector<IniWrite> entries;
  entries.push_back({"Splitter", "Width", std::to_string(ListWidth())});
  const int state = isMinimized() ? kMinimised : (isMaximized() || isFullScreen()) ? kMaximised : kNormal;
  entries.push_back({"MainForm", "WindowState", std::to_string(state)});
  if (state == kNormal) {
    entries.push_back({"MainForm", "Left", std::to_string(x())});
    entries.push_back({"MainForm", "Top", std::to_string(y())});
    entries.push_back({"MainForm", "Width", std::to_string(width())});
    entries.push_back({"MainForm", "Height", std::to_string(height())});
  }
  entries.push_back({kSettingsSection, kGroupNameKey, Bytes(GroupEdit->text())});
  config_.WriteStrings(entries);
}

void TMainForm::GenerateProcedures(const std::string& tableName) {
  GenerateScript(project_.Database(), {tableName}, options_, Bytes(GroupEdit->text()),
                 [this](const std::string&, const TableDefinitions&, std::string_view block,
                        const std::vector<Finding>&) { Memo->Append(block); },
                 {}, ReadAhead::No);
}

void TMainForm::AddLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Memo->Append(line);
}

void TMainForm::Button1Click() {
  if (run_) return;
  // Grants to no group would not parse: say so rather than write them.
  if (const std::string problem = GroupNameProblem(Bytes(GroupEdit->text())); !problem.empty()) {
    Tell(QString::fromStdString(problem + ": type the user group of the grant lines first"));
    return;
  }
  if (!MayDiscardEdits()) return;
  // A run stopped earlier had its read interrupted: its worker is ending.
  stopping_.reset();
  Reported([this] {
    statusText_->setText(kStatusText);
    runDone_ = 0;
    runRoom_ = 0;
    roomRefused_ = false;
    Memo->BeginLoad();
    // The options and the group name are read once, here: their controls
    // stay disabled until the run ends.
    options_ = ReadProcedureOptions(config_);
    std::vector<std::string> tables = ChosenTables();
    forecast_ = ScriptForecast(tables.size());
    findings_.clear();
    blockLines_.clear();
    ShowFindings();
    // The run keeps the tables, and the window reads them there.
    run_ = std::make_unique<BackgroundRun>(project_.Database(), std::move(tables), options_, Bytes(GroupEdit->text()));
    ShowRunning(true);
    RunTick();
  });
}

std::vector<std::string> TMainForm::ChosenTables() const {
  std::vector<int> rows;
  for (const QModelIndex& index : ListView->selectionModel()->selectedIndexes())
    rows.push_back(listFilter_->mapToSource(index).row());
  // List order, whatever order the rows were picked in.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::string> tables;
  tables.reserve(rows.size());
  for (int row : rows) tables.push_back(entries_[static_cast<std::size_t>(row)]);
  return tables;
}

void TMainForm::RunTick() {
  if (Reported([this] { TakePortions(); }) || !run_) return;
  const std::size_t total = run_->Total();
  AbandonRun();
  ShowStopped(runDone_, total);
}

void TMainForm::TakePortions() {
  // Room for the script as far as the tables so far foretell it. The
  // system's memory is slow to touch the first time: the room's is made
  // ready on a thread of its own, and the pane makes the room from it in
  // a turn of its own.
  if (const std::size_t room = RoomWanted(); room == 0) {
    roomBlocks_.reset();
  } else {
    if (!roomBlocks_) roomBlocks_ = Memo->ReadyRoom(room);
    if (roomBlocks_->Ready()) {
      runRoom_ = roomBlocks_->Bytes();
      roomRefused_ = !Memo->Reserve(runRoom_, roomBlocks_.get());
      roomBlocks_.reset();
      runTimer_->start(0);
      return;
    }
  }
  // Portions go into the pane until the tick's time or bytes are used up:
  // the window then repaints and answers, and shows the script growing,
  // without paying for a repaint after each portion. While the worker is
  // writing, the tick waits for its next blocks rather than end whenever
  // it has caught up: that would repaint every few blocks, the repaints
  // taking the time the pane needs to keep up, and the worker would be
  // held once its blocks waiting reach their limit. While a room is being
  // made ready, they go on only while the room in hand has a portion's
  // bytes left (a table's block larger than that may pass it): text
  // appended beyond the room makes Scintilla grow it step by step, each
  // step fresh memory and a copy of the text. Once a room is wanted, the
  // next tick starts on it.
  QElapsedTimer clock;
  clock.start();
  BackgroundRun::Portion portion;
  bool took = false;
  std::size_t loaded = 0;
  for (;;) {
    // A room ready meanwhile is made before more text comes.
    if (roomBlocks_ && (roomBlocks_->Ready() || Memo->Length() + kPortionBytes > runRoom_)) break;
    portion = run_->Take(kPortionBytes);
    took = true;
    LoadPortion(portion);
    loaded += portion.text.size();
    // A take that found nothing means a worker busy with something slow
    // (a large table, a server far away, a lock): the tick ends at once.
    if (portion.finished || portion.blocks.empty() || clock.elapsed() >= kTickMs || loaded >= kTickBytes ||
        (!roomBlocks_ && RoomWanted() != 0))
      break;
    if (run_->HasMore()) continue;
    // Caught up: wait for the worker's next blocks, but not while a room is
    // being made ready (the next tick makes it as soon as it is).
    if (roomBlocks_ || !run_->WaitForMore(std::chrono::milliseconds(kTickMs - clock.elapsed()))) break;
  }
  if (!took) {  // the room in hand is full and the next one not yet ready, or just ready
    runTimer_->start(kRoomPollMs);
    return;
  }
  const std::size_t total = run_->Total();
  RunProgress->setMaximum(static_cast<int>(std::max<std::size_t>(total, 1)));
  RunProgress->setValue(static_cast<int>(portion.done));
  QString text = QStringLiteral("%1 of %2 tables").arg(portion.done).arg(total);
  if (portion.done < total) text += QStringLiteral(" \u2014 ") + QString::fromLocal8Bit(run_->Entries()[portion.done]);
  if (run_->Cancelled()) text += QStringLiteral(" \u2014 stopping");
  RunText->setText(text);
  if (portion.finished) EndRun(portion.error);
  else runTimer_->start(run_->HasMore() ? 0 : roomBlocks_ ? kRoomPollMs : kRunPollMs);
}

std::size_t TMainForm::RoomWanted() const {
  // A cancelled run has at most the blocks waiting to come.
  return roomRefused_ || run_->Cancelled() ? 0 : forecast_.Room(runRoom_, kTickBytes + kPortionBytes);
}

void TMainForm::LoadPortion(BackgroundRun::Portion& portion) {
  std::size_t finding = findings_.size();
  for (Finding& found : portion.findings) findings_.push_back(std::move(found));
  forecast_.Add(portion.done - runDone_, portion.text.size());
  runDone_ = portion.done;
  if (portion.text.empty()) return;
  // Each block opens with an empty line; its comment line follows.
  long position = static_cast<long>(Memo->Length());
  Memo->Load(portion.text);
  for (const BackgroundRun::Block& block : portion.blocks) {
    // Only a table with findings is gone to (from one of them), so only
    // its line is kept: every table's would take some 80 bytes a table.
    // The findings come in the order of their tables' blocks.
    bool hasFindings = false;
    for (; finding < findings_.size() && findings_[finding].table == block.entry; ++finding) hasFindings = true;
    // A table whose block is not written has no line to go to.
    if (hasFindings && block.size > 0)
      blockLines_[block.entry] = static_cast<int>(
          Memo->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + 2)));
    position += static_cast<long>(block.size);
  }
}

void TMainForm::EndRun(const std::exception_ptr& error) {
  const std::size_t tables = run_->Total();
  runTimer_->stop();
  roomBlocks_.reset();
  const bool cancelled = run_->Cancelled();
  run_.reset();
  // Told once, whatever the run's outcome: the worker is done with the
  // connection.
  if (const std::string note = project_.Database().TakeNote(); !note.empty())
    statusText_->setText(QString::fromStdString(note));
  Memo->EndLoad();
  ShowRunning(false);
  ShowFindings();
  if (error || cancelled) ShowStopped(runDone_, tables);
  if (error) {
    // The complete blocks before the failing table stay; the focus stays.
    Reported([&error] { std::rethrow_exception(error); });
    return;
  }
  if (cancelled) return;
  Memo->setFocus(Qt::OtherFocusReason);
  Memo->MoveCaretToEnd();
  TellRunOutcome(tables);
}

void TMainForm::CancelRun() {
  if (!run_) return;
  run_->Cancel();
  RunText->setText(RunText->text() + QStringLiteral(" \u2014 stopping"));
}

void TMainForm::AbandonRun() {
  run_->Cancel();
  runTimer_->stop();
  roomBlocks_.reset();
  stopping_ = std::move(run_);
  Memo->EndLoad();
  ShowRunning(false);
  ShowFindings();
}

void TMainForm::ShowStopped(std::size_t done, std::size_t total) {
  statusText_->setText(QStringLiteral("Stopped after %1 of %2 tables: the script is incomplete").arg(done).arg(total));
}

void TMainForm::ShowRunning(bool running) {
  GroupEdit->setEnabled(!running);
  newAction_->setEnabled(!running);
  // They would act on a partial script.
  copyAction_->setEnabled(!running);
  selectAllAction_->setEnabled(!running);
  saveAction_->setEnabled(!running);
  optionsAction_->setEnabled(!running);
  cancelAction_->setEnabled(running);
  // A word told before would hide the run's progress, or outlive the run.
  toldTimer_->stop();
  ShowState();
}

void TMainForm::ShowState() {
  statusPages_->setCurrentWidget(run_ ? runPage_ : static_cast<QWidget*>(statusText_));
}

void TMainForm::FilterChanged() {
  listFilter_->SetFilter(Bytes(FilterEdit->text()));
  FilterCount->setText(QStringLiteral("%1 of %2 tables").arg(listFilter_->rowCount()).arg(entries_.size()));
}

void TMainForm::ShowFindings() {
  FindingsList->clear();
  std::size_t tables = 0;
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromLocal8Bit(findings_[i].message), FindingsList);
    item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    item->setToolTip(item->text());  // the list is narrower than most messages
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
  Memo->GoToLine(line->second);
  Memo->setFocus(Qt::OtherFocusReason);
}

namespace {

// The lines from the line of start to that of end, a line break at end
// not counting as a line of its own.
long LinesOf(ScriptPane& pane, long start, long end) {
  if (end <= start) return 0;
  const long first = pane.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const long last = pane.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
  const bool atLineStart = pane.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)) == end;
  return last - first + (atLineStart ? 0 : 1);
}

QString Counted(long count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

}  // namespace

void TMainForm::Button2Click() {
  if (!Memo->hasSelectedText()) {
    Tell(QStringLiteral("Nothing selected to copy: Select All first"));
    return;
  }
  Memo->copy();
  const long lines = LinesOf(*Memo, Memo->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART),
                             Memo->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
  Tell(QStringLiteral("Copied ") + Counted(lines, "line", "lines"));
}

void TMainForm::Button3Click() {
  Memo->selectAll(true);
  const long lines = LinesOf(*Memo, 0, Memo->SendScintilla(QsciScintilla::SCI_GETLENGTH));
  Tell(lines == 0 ? QStringLiteral("Nothing to select: the script is empty")
                  : QStringLiteral("Selected all ") + Counted(lines, "line", "lines"));
}

void TMainForm::Button4Click() {
  Reported([this] {
    const QString path = ChooseSaveFile(this, lastSaveName_, runSaveDialog_);
    if (path.isEmpty()) return;
    lastSaveName_ = path;
    RefuseProtectedTarget(Bytes(path),
                          FilesInUse(project_.DatabaseEngine(), &project_.Database(), config_.FileName()));
    const std::string script = Memo->Script();
    SaveScriptFile(Bytes(path), script);
    Memo->setModified(false);
    Tell(QStringLiteral("Saved %1, %2")
             .arg(QFileInfo(path).fileName(),
                  QLocale::c().formattedDataSize(static_cast<qint64>(script.size()), 1, QLocale::DataSizeSIFormat)));
  });
}

void TMainForm::OptionsBtnClick() {
  if (!optionsForm_) return;
  Tell(optionsForm_->exec() == QDialog::Accepted ? QStringLiteral("Options saved: the next Create define uses them")
                                                  : QStringLiteral("Options unchanged"));
}

void TMainForm::CloseBtnClick() {
  close();
}

void TMainForm::GiveShortcuts() {
  struct Command {
    const char* button;
    QList<QKeySequence> keys;
  };
  const Command commands[] = {
      {"NewBtn", {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return)}},
      {"CopyBtn", {QKeySequence(Qt::CTRL | Qt::Key_C)}},
      {"SelAllBtn", {QKeySequence(Qt::CTRL | Qt::Key_A)}},
      {"SaveBtn", {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
      {"OptionsBtn", {QKeySequence(Qt::ALT | Qt::Key_O)}},
      {"CloseBtn", {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
  };
  const auto named = [](const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& key : keys) names << key.toString(QKeySequence::NativeText);
    return QStringLiteral(" (%1)").arg(names.join(QStringLiteral(", ")));
  };
  QList<QKeySequence> all;
  for (QAction* action : ToolBar->actions()) {
    const QWidget* button = ToolBar->widgetForAction(action);
    for (const Command& command : commands) {
      if (!button || button->objectName() != QLatin1String(command.button)) continue;
      action->setShortcuts(command.keys);
      action->setToolTip(action->text() + named(command.keys));
      all += command.keys;
    }
  }
  // The group box takes the focus, its text selected for typing over.
  const QList<QKeySequence> groupKeys{QKeySequence(Qt::ALT | Qt::Key_G)};
  auto* group = new QAction(this);
  group->setShortcuts(groupKeys);
  connect(group, &QAction::triggered, this, [this] {
    GroupEdit->setFocus(Qt::ShortcutFocusReason);
    GroupEdit->selectAll();
  });
  addAction(group);
  GroupEdit->setToolTip(GroupEdit->toolTip() + named(groupKeys));
  all += groupKeys;
  for (const auto key : {QKeySequence::Find, QKeySequence::FindNext, QKeySequence::FindPrevious})
    all += QKeySequence::keyBindings(key);
  Memo->LeaveKeysToWindow(all);
}

void TMainForm::Tell(const QString& what) {
  statusTold_->setText(what);
  statusPages_->setCurrentWidget(statusTold_);
  toldTimer_->start(kToldMs);
}

void TMainForm::TellRunOutcome(std::size_t tables) {
  if (tables == 0) {
    Tell(QStringLiteral("Select tables in the list first"));
    return;
  }
  std::size_t attention = 0;
  for (std::size_t i = 0; i < findings_.size(); ++i)
    if (i == 0 || findings_[i].table != findings_[i - 1].table) ++attention;
  QString what = QStringLiteral("Wrote ") + Counted(static_cast<long>(tables), "table", "tables");
  if (attention > 0) what += QStringLiteral(", %1 need%2 attention").arg(attention).arg(attention == 1 ? "s" : "");
  Tell(what);
}

bool TMainForm::MayDiscardEdits() {
  if (!Memo->isModified()) return true;
  const auto answer = QMessageBox::question(
      this, QGuiApplication::applicationDisplayName(),
      QStringLiteral("The script has been edited by hand since it was last written or saved. Discard the edits?"),
      QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
  return answer == QMessageBox::Discard;
}

}  // namespace quillet
