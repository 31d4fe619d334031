#include "gui/ScriptPane.h"

#include "gui/PaneColours.h"
#include "gui/SqlLexer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace quillet {
namespace {

int Digits(long number) {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// QScintilla's accessible editor counts the characters from the start of
// the text to the caret each time the view is updated, a tenth of a second
// with the caret at the end of a long script, whether or not any assistive
// technology listens. While none does, the pane is described as a plain
// editable widget; once one does, QScintilla's own description serves.
// Qt keeps a description until its widget goes, and one may start to
// listen after the window is shown: the plain descriptions are then
// dropped, so that the next question about a pane reaches QScintilla's.
std::vector<QPointer<ScriptPane>>& PlainlyDescribed() {
  static std::vector<QPointer<ScriptPane>> panes;
  return panes;
}

// Whether assistive technology listens, as Qt last told its observers.
bool& Listening() {
  static bool listening = false;
  return listening;
}

QAccessibleInterface* DescribePane(const QString& className, QObject* object) {
  if (className != QLatin1String("QsciScintilla") || QAccessible::isActive() || Listening()) return nullptr;
  auto* pane = dynamic_cast<ScriptPane*>(object);
  if (!pane) return nullptr;
  std::erase_if(PlainlyDescribed(), [](const QPointer<ScriptPane>& gone) { return gone.isNull(); });
  PlainlyDescribed().emplace_back(pane);
  return new QAccessibleWidget(pane, QAccessible::EditableText);
}

class DescriptionsRenewed : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    Listening() = active;
    if (!active) return;
    for (const QPointer<ScriptPane>& pane : std::exchange(PlainlyDescribed(), {}))
      if (pane) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(pane)));
  }
};

}  // namespace

ScriptPane::ScriptPane(QWidget* parent) : QsciScintilla(parent) {
  [[maybe_unused]] static const bool described = [] {
    QAccessible::installFactory(DescribePane);
    static DescriptionsRenewed renewed;
    QAccessible::installActivationObserver(&renewed);
    return true;
  }();
  // Bytes in and out unchanged; shown as the locale's encoding, which Qt
  // takes as UTF-8 on this platform.
  setUtf8(true);
  setEolMode(QsciScintilla::EolWindows);
  setWrapMode(QsciScintilla::WrapNone);
  setLexer(new SqlLexer(this));
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(font);
  setMarginsFont(font);
  setMarginType(0, QsciScintilla::NumberMargin);
  setMarginLineNumbers(0, true);
  setMarginWidth(1, 0);
  FitLineNumbers();
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The widest line sets the horizontal scroll range as it comes into view.
  SendScintilla(SCI_SETSCROLLWIDTH, 1L);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
  // Text is coloured from the start up to what is shown. After a long load,
  // or a move to a new room, that is megabytes: a paint colours a slice, and
  // the rest is coloured in slices while the window is idle.
  SendScintilla(SCI_SETIDLESTYLING, static_cast<long>(SC_IDLESTYLING_TOVISIBLE));
  FollowPalette();
}

void ScriptPane::FollowPalette() {
  auto* sql = static_cast<SqlLexer*>(lexer());
  const QPalette& colours = palette();
  const QColor paper = colours.color(QPalette::Active, QPalette::Base);
  const QColor text = colours.color(QPalette::Active, QPalette::Text);
  // The colours set below may touch the pane's own palette: the change they
  // announce is not followed again.
  followingPalette_ = true;
  sql->setDefaultPaper(paper);
  sql->setDefaultColor(text);
  sql->setPaper(paper, -1);
  for (int style = 0; style < SqlLexer::kStyleCount; ++style) {
    if (style == SqlLexer::kDefault) {
      sql->setColor(text, style);
      continue;
    }
    // The colours as designed on their paper; on other paper, each as far
    // from it as on its own, up to the most a hue keeps.
    const QColor designed = sql->defaultColor(style), designedPaper = sql->defaultPaper(style);
    sql->setColor(paper == designedPaper
                      ? designed
                      : WithContrast(designed, paper, std::min(ContrastRatio(designed, designedPaper), kMostContrast)),
                  style);
  }
  setPaper(paper);
  setColor(text);
  setCaretForegroundColor(text);
  setMarginsBackgroundColor(colours.color(QPalette::Active, QPalette::Window));
  setMarginsForegroundColor(colours.color(QPalette::Active, QPalette::WindowText));
  setSelectionBackgroundColor(colours.color(QPalette::Active, QPalette::Highlight));
  setSelectionForegroundColor(colours.color(QPalette::Active, QPalette::HighlightedText));
  followingPalette_ = false;
}

void ScriptPane::changeEvent(QEvent* event) {
  QsciScintilla::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !followingPalette_) FollowPalette();
}

bool ScriptPane::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QKeySequence& keys : windowKeys_)
      if (keys.matches(pressed) == QKeySequence::ExactMatch) {
        event->ignore();
        return false;
      }
  }
  return QsciScintilla::event(event);
}

void ScriptPane::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
    if (!isReadOnly()) replaceSelectedText(QStringLiteral("\t"));
    event->accept();
    return;
  }
  QsciScintilla::keyPressEvent(event);
}

void ScriptPane::FitLineNumbers() {
  const int digits = Digits(lines());
  if (digits == lineDigits_) return;
  lineDigits_ = digits;
  setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

void ScriptPane::Append(std::string_view text) {
  // What the program appends is no edit of the user's.
  const bool edited = isModified();
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  if (!edited) setModified(false);
  FitLineNumbers();
}

ScriptPane::~ScriptPane() { DropRoom(); }

void ScriptPane::BeginLoad() {
  DropRoom();
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  // No change notices while loading: QScintilla's notice of an insertion
  // measures the whole text before it, which makes appending in parts cost
  // the square of the script's size.
  SendScintilla(SCI_SETMODEVENTMASK, 0L);
  setReadOnly(false);
  SendScintilla(SCI_CLEARALL);  // which gives the buffers back
  reserved_ = 0;
  setReadOnly(true);
  FitLineNumbers();
  setModified(false);  // the edits are gone with the text
}

void ScriptPane::Load(std::string_view text) {
  WaitForRoom();
  // Following the end only while the end is in view leaves a reader who
  // scrolled back where they are.
  const long shownTo = SendScintilla(SCI_GETFIRSTVISIBLELINE) + SendScintilla(SCI_LINESONSCREEN);
  const bool follow = shownTo >= SendScintilla(SCI_GETLINECOUNT);
  setReadOnly(false);
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
  setReadOnly(true);
  FitLineNumbers();
  if (follow) SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_GETLINECOUNT) - SendScintilla(SCI_LINESONSCREEN));
}

void ScriptPane::EndLoad() {
  // A room still in the making is not waited for: the text is complete.
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<long>(SC_MODEVENTMASKALL));
  setReadOnly(false);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  // A script just written holds no edits of the user's.
  setModified(false);
}

void ScriptPane::MakeRoom(std::size_t needed, std::size_t expected) {
  if (needed <= reserved_ || room_.valid()) return;
  // Each room is half as large again as the one before, so that a text
  // that keeps outgrowing its forecasts is copied a few times only; and a
  // forecast from a few odd tables may be far off, so never more than this
  // ahead of what is needed.
  constexpr std::size_t kMostAhead = std::size_t{64} << 20;
  roomBytes_ = std::min(std::max({needed, expected, reserved_ + reserved_ / 2}), needed + kMostAhead);
  if (!roomMaker_) {
    roomMaker_ = new QsciScintillaBase(this);
    roomMaker_->hide();
    roomMaker_->installEventFilter(this);
  }
  // The maker's editor is touched by this thread alone (the events sent to
  // it meanwhile are dropped), and a new document belongs to no editor
  // until it is shown.
  room_ = std::async(std::launch::async, [maker = roomMaker_, bytes = roomBytes_]() -> long {
    try {
      return maker->SendScintilla(SCI_CREATEDOCUMENT, static_cast<unsigned long>(bytes), 0L);
    } catch (const std::bad_alloc&) {
      return 0;  // no room: the text goes on in the document it is in
    }
  });
}

bool ScriptPane::eventFilter(QObject* watched, QEvent* event) {
  // The maker is never shown: nothing it would do with an event matters.
  if (watched == roomMaker_) return room_.valid();
  return QsciScintilla::eventFilter(watched, event);
}

bool ScriptPane::RoomPending() {
  if (!room_.valid()) return false;
  if (room_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  MoveIntoRoom();
  return false;
}

void ScriptPane::WaitForRoom() {
  if (room_.valid()) MoveIntoRoom();
}

void ScriptPane::DropRoom() {
  if (room_.valid()) SendScintilla(SCI_RELEASEDOCUMENT, 0UL, room_.get());
}

void ScriptPane::MoveIntoRoom() {
  const long room = room_.get();
  if (room == 0) {
    reserved_ = std::numeric_limits<std::size_t>::max();  // none asked for again in this load
    return;
  }
  // What belongs to the document rather than to the editor goes with it.
  const long codePage = SendScintilla(SCI_GETCODEPAGE);
  const long eolMode = SendScintilla(SCI_GETEOLMODE);
  const long lexer = SendScintilla(SCI_GETLEXER);
  const long undo = SendScintilla(SCI_GETUNDOCOLLECTION);
  const bool readOnly = isReadOnly();
  const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  const long across = SendScintilla(SCI_GETXOFFSET);
  const long anchor = SendScintilla(SCI_GETANCHOR);
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  const long old = SendScintilla(SCI_GETDOCPOINTER);
  SendScintilla(SCI_ADDREFDOCUMENT, 0UL, old);  // kept until its text is copied
  const auto size = static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH));
  const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  SendScintilla(SCI_SETDOCPOINTER, 0UL, room);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, room);  // the pane's is now the only reference
  SendScintilla(SCI_SETCODEPAGE, codePage);
  SendScintilla(SCI_SETEOLMODE, eolMode);
  SendScintilla(SCI_SETLEXER, lexer);
  // The copy is no edit the user could undo.
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  setReadOnly(false);
  SendScintilla(SCI_APPENDTEXT, size, text);
  setReadOnly(readOnly);
  SendScintilla(SCI_SETUNDOCOLLECTION, undo);
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, old);
  reserved_ = roomBytes_;
  FitLineNumbers();
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
  SendScintilla(SCI_SETFIRSTVISIBLELINE, first);
  SendScintilla(SCI_SETXOFFSET, across);
}

std::string ScriptPane::Script() const {
  const auto size = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
  const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  return size == 0 ? std::string() : std::string(text, size);
}

void ScriptPane::MoveCaretToEnd() {
  SendScintilla(SCI_DOCUMENTEND);
}

void ScriptPane::GoToLine(int line) {
  SendScintilla(SCI_GOTOLINE, static_cast<unsigned long>(line));
  const long first = line - SendScintilla(SCI_LINESONSCREEN) / 2;
  SendScintilla(SCI_SETFIRSTVISIBLELINE, first < 0 ? 0L : first);
}

bool ScriptPane::Find(const QString& text, bool forward) {
  const QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty()) return false;
  const long length = SendScintilla(SCI_GETLENGTH);
  const long from = SendScintilla(forward ? SCI_GETSELECTIONEND : SCI_GETSELECTIONSTART);
  // A backward search runs from the target's start down to its end.
  const auto search = [&](long start, long end) {
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(end));
    SendScintilla(SCI_SETSEARCHFLAGS, 0L);
    return SendScintilla(SCI_SEARCHINTARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
  };
  long found = forward ? search(from, length) : search(from, 0);
  if (found < 0) found = forward ? search(0, from) : search(length, from);
  if (found < 0) return false;
  // A match out of view is brought to the middle of the pane, not to its
  // last line, so that what follows it shows too.
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(found));
  const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE), shown = SendScintilla(SCI_LINESONSCREEN);
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(found), found + static_cast<long>(bytes.size()));
  if (line < first || line >= first + shown) SendScintilla(SCI_SETFIRSTVISIBLELINE, std::max(0L, line - shown / 2));
  return true;
}

QMimeData* ScriptPane::toMimeData(const QByteArray& text, bool) const {
  auto* mime = new QMimeData;
  mime->setText(QString::fromLocal8Bit(text));
  return mime;
}

}  // namespace quillet
