// The script pane: an editable plain text whose lines are separated by
// CR LF, in the locale's 8-bit encoding, wherever the text leaves it.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

#include <string>
#include <string_view>

namespace quillet {

class ScriptPane : public QPlainTextEdit {
 public:
  explicit ScriptPane(QWidget* parent = nullptr);

  // Appends texts at the end of the pane as one edit, so that the layout
  // follows once for all of them instead of once per text. What was
  // appended stays when the appender ends early through an error. A bulk
  // appender keeps no undo record of its texts (and clears the record of
  // earlier edits), which saves the time and memory of a large script.
  class Appender {
   public:
    enum Kind { kUndoable, kBulk };
    explicit Appender(ScriptPane& pane, Kind kind = kUndoable);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    // Appends text (8-bit, CR LF or LF between lines) at the end.
    void Append(std::string_view text);

   private:
    QTextCursor cursor_;
    bool restoreUndo_;
  };

  // The whole text: lines separated by CR LF, in the locale's 8-bit encoding.
  std::string Script() const;

 protected:
  // Copies put plain text only on the clipboard, CR LF between lines: a
  // large selection costs no rich-text copy.
  QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace quillet
