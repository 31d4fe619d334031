#include "gui/ScriptPane.h"

#include "gui/FreedMemory.h"
#include "gui/PaneColours.h"
#include "gui/SqlLexer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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
  // Text is coloured up to what is shown: a paint colours a slice, and the
  // rest is coloured in slices while the window is idle. Lines far above
  // what is shown (a long load followed to its end) the lexer passes over,
  // and they are coloured as they come into view.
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

void ScriptPane::paintEvent(QPaintEvent* event) {
  // Line height and top line as this paint will have them (a zoom takes
  // effect only when Scintilla next refreshes its style data).
  SendScintilla(SCI_TEXTHEIGHT, 0UL);
  const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
  const long after = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first + SendScintilla(SCI_LINESONSCREEN) + 1));
  static_cast<SqlLexer*>(lexer())->StyleShown(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)),
                                              after < 0 ? SendScintilla(SCI_GETLENGTH) : after);
  QsciScintilla::paintEvent(event);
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

ScriptPane::~ScriptPane() = default;

void ScriptPane::BeginLoad() {
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  // No change notices while loading: QScintilla's notice of an insertion
  // measures the whole text before it, which makes appending in parts cost
  // the square of the script's size.
  SendScintilla(SCI_SETMODEVENTMASK, 0L);
  setReadOnly(false);
  SendScintilla(SCI_CLEARALL);
  setReadOnly(true);
  FitLineNumbers();
  setModified(false);  // the edits are gone with the text
}

void ScriptPane::Load(std::string_view text) {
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
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<long>(SC_MODEVENTMASKALL));
  setReadOnly(false);
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
  // A script just written holds no edits of the user's.
  setModified(false);
}

namespace {

// The blocks Scintilla makes a room of, each of the room's bytes: the
// text's and then its colours'.
constexpr std::size_t kRoomBlocks = 2;

// Whether the system could give bytes of memory now. Scintilla would not
// survive the failure of its own allocation (it counts the room before it
// has it), so it is asked only for what an allocation that is never
// touched has just shown to be there; and never for more than the machine
// holds, which an allocation that is never touched need not show.
bool MemoryFor(std::size_t bytes) {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0 && bytes / static_cast<std::size_t>(pageSize) >= static_cast<std::size_t>(pages))
    return false;
  void* trial = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (trial == MAP_FAILED) return false;
  ::munmap(trial, bytes);
  return true;
}

// Gives the whole pages of block past its first used bytes, up to bytes,
// back to the system.
void GiveBackPast(void* block, std::size_t used, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (start + used + page - 1) / page * page;
  const std::uintptr_t to = (start + bytes) / page * page;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace

bool ScriptPane::Reserve(std::size_t bytes, ReadyBlocks* ready) {
  const std::size_t length = Length();
  if (bytes <= length) return true;
  // The text and its colours, a byte each, but for the blocks made ready.
  if (bytes > static_cast<std::size_t>(std::numeric_limits<long>::max()) / kRoomBlocks) return false;
  const std::size_t made = ready != nullptr && ready->Bytes() == bytes ? std::min(ready->Left(), kRoomBlocks) : 0;
  if (made < kRoomBlocks && !MemoryFor((kRoomBlocks - made) * bytes)) return false;
  // Memory taken by another program in between fails here, as appending
  // would; the error reaches the caller.
  const LargeBlocksTaken taken(ready);
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes));
  // Scintilla has no call that tells where the colours are.
  const auto blocks = taken.Blocks();
  void* const text = reinterpret_cast<void*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  const bool both =
      blocks.size() == kRoomBlocks && blocks[0].bytes == bytes && blocks[1].bytes == bytes && blocks[0].at == text;
  GiveBackRoomPastText(bytes, text, both ? blocks[1].at : nullptr);
  return true;
}

std::unique_ptr<ReadyBlocks> ScriptPane::ReadyRoom(std::size_t bytes) const {
  // Scintilla copies each old block (about the text's length) into its new
  // one, frees the old one, and only then fills the rest with zeros. What
  // is touched beforehand is held beside both old blocks until then; so of
  // each new block the text's length is left untouched at its end as well
  // as at its start, which keeps the most the process holds at once as it
  // was, but for the text appended while the memory is made ready.
  const std::size_t length = Length();
  const std::size_t touchTo = bytes > 2 * length ? bytes - length : length;
  return std::make_unique<ReadyBlocks>(bytes, kRoomBlocks, length, touchTo);
}

void ScriptPane::GiveBackRoomPastText(std::size_t bytes, void* text, void* colours) {
  // Scintilla keeps the text in one block with the room after it, and its
  // colours, a byte each, likewise (appending moves nothing: what is
  // appended goes at the end); it never reads either room before writing
  // it. It fills the rooms with zeros when it makes them, which hands the
  // whole of them over to the process at once; given back, their pages
  // come again, zeroed, as the text reaches them. The text is followed by
  // a zero Scintilla keeps; its colours are given the same byte to spare.
  const std::size_t used = Length() + 1;
  GiveBackPast(text, used, bytes);
  if (colours != nullptr) GiveBackPast(colours, used, bytes);
}

std::size_t ScriptPane::Length() const { return static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)); }

QString ScriptPane::SelectionInLine() const {
  const long start = SendScintilla(SCI_GETSELECTIONSTART);
  const long end = SendScintilla(SCI_GETSELECTIONEND);
  if (start == end || SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)) !=
                          SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)))
    return {};
  return selectedText();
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
