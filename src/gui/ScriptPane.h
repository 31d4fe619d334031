// The script pane: an SQL editor over the exact bytes of the script, in the
// locale's 8-bit encoding, lines separated by CR LF wherever the text puts
// them. It highlights Transact-SQL, numbers its lines and uses a
// fixed-pitch font.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QKeySequence>
#include <QList>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillet {

class ReadyBlocks;

class ScriptPane : public QsciScintilla {
 public:
  explicit ScriptPane(QWidget* parent = nullptr);
  ~ScriptPane() override;

  // Appends text (bytes, unchanged) at the end as one edit the user can
  // undo; it leaves the pane as modified (isModified) as it was.
  void Append(std::string_view text);

  // A load replaces the whole text without an undo record: Begin empties
  // the pane and makes it read-only, Load appends a part at the end (the
  // view follows the end while it shows the end), End makes the pane
  // editable again with an empty undo history, so that undo never goes
  // back before the load. Both leave the pane unmodified (isModified):
  // only edits after a load count as the user's.
  void BeginLoad();
  void Load(std::string_view text);
  void EndLoad();

  // Makes room for a text of bytes in all, so that appending up to there
  // moves nothing already in the pane. The room past the text, and past
  // its colours, is held by the process only as the text reaches it.
  // Memory the system hands out is slow to touch the first time (from
  // 16 ms to far more for the text and colours of a 21 MB script), so a
  // caller that must stay quick asks in a turn of its own, with the
  // room's memory made ready beforehand by ReadyRoom (ready blocks of
  // another size are not used). Returns false, the pane unchanged, when
  // the system has not that much to give.
  bool Reserve(std::size_t bytes, ReadyBlocks* ready = nullptr);
  // The memory of a room of bytes, to be made ready on a thread of its own
  // for Reserve: as much of it as can be touched beforehand without the
  // process holding more, while the room is made, than when Reserve
  // touches it all.
  std::unique_ptr<ReadyBlocks> ReadyRoom(std::size_t bytes) const;
  // The length of the text, in bytes.
  std::size_t Length() const;

  // The whole text, byte for byte.
  std::string Script() const;

  // The selection when it lies within one line, else empty; never reads
  // more of the text than that.
  QString SelectionInLine() const;

  // Puts the caret at the end of the text and shows it.
  void MoveCaretToEnd();
  // Puts the caret at the start of line (counted from 0) and shows that
  // line in the middle of the pane.
  void GoToLine(int line);

  // Selects the next (or, with forward false, the previous) occurrence of
  // text after (before) the selection, without regard to case, going round
  // past the end (start). Returns false, leaving the selection, when the
  // text does not occur.
  bool Find(const QString& text, bool forward);

  // The keys of the window's commands: the pane leaves them to the window
  // even where it has a meaning of its own for them (Ctrl+C, Ctrl+A), so
  // that a command does the same whichever control has the focus.
  void LeaveKeysToWindow(QList<QKeySequence> keys) { windowKeys_ = std::move(keys); }

 protected:
  // Copies put plain text only on the clipboard.
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
  bool event(QEvent* event) override;
  // A new palette recolours the pane.
  void changeEvent(QEvent* event) override;
  // Tab and Shift+Tab move the focus on, as in any multi-line box;
  // Ctrl+Tab types a tab character.
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
  void keyPressEvent(QKeyEvent* event) override;
  // Lines the lexer passed over are coloured before they are shown.
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitLineNumbers();
  // Gives the pages of the rooms of the text and of its colours past the
  // text, up to bytes, back to the system; text is Scintilla's text, and
  // colours the block it has just made for their colours, or null where it
  // is not known.
  void GiveBackRoomPastText(std::size_t bytes, void* text, void* colours);
  // Paper, text, margin, selection and the Transact-SQL colours from the
  // palette, each colour as far from the paper as on white.
  void FollowPalette();

  int lineDigits_ = 0;
  QList<QKeySequence> windowKeys_;
  bool followingPalette_ = false;
};

}  // namespace quillet
