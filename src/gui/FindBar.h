// The find bar under the script pane: a text box with Previous and Next,
// shown by Ctrl+F. Enter finds the next occurrence, Shift+Enter the
// previous, Esc hides the bar and hands the focus back to the pane.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace quillet {

class ScriptPane;

class FindBar : public QWidget {
 public:
  FindBar(ScriptPane& pane, QWidget* parent = nullptr);

  // Shows the bar with the focus in its box, the box holding the pane's
  // selection when that is part of one line, else what it held.
  void Open();
  // Selects the next (previous) occurrence of the box's text in the pane;
  // opens the bar instead while the box is empty.
  void FindNext();
  void FindPrevious();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Find(bool forward);

  ScriptPane& pane_;
  QLineEdit* FindEdit;
  QLabel* status_;
};

}  // namespace quillet
