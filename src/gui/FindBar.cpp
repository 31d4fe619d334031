/*
 * Turns clicks and keys into searches of the pane. The buttons, FindNext, FindPrevious and Enter
 * all end in Find, which leaves the search to the pane and shows beside the box whether it
 * succeeded. Keys typed in the box are seen through an event filter, since they go to the box and
 * not to the bar. The bar keeps a reference to the pane, which must therefore outlive its use
 * here.
 */
#include "gui/FindBar.h"

#include "gui/ScriptPane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quillet {

FindBar::FindBar(ScriptPane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  FindEdit = new QLineEdit;
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  FindEdit->setPlaceholderText(QStringLiteral("Find"));
  FindEdit->setClearButtonEnabled(true);
  FindEdit->installEventFilter(this);
  layout->addWidget(FindEdit, 1);
  const auto button = [&](const char* name, const QString& text, const QString& tip) {
    auto* tool = new QToolButton;
    tool->setObjectName(QLatin1String(name));
    tool->setText(text);
    tool->setToolTip(tip);
    tool->setAutoRaise(true);
    // A click then leaves the focus where it was, so typing in the box can go on after it.
    tool->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(tool);
    return tool;
  };
  connect(button("FindPrevBtn", QStringLiteral("Previous"), QStringLiteral("Find previous (Shift+F3)")),
          &QToolButton::clicked, this, &FindBar::FindPrevious);
  connect(button("FindNextBtn", QStringLiteral("Next"), QStringLiteral("Find next (F3)")), &QToolButton::clicked,
          this, &FindBar::FindNext);
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("FindStatus"));
  layout->addWidget(status_);
  connect(button("FindCloseBtn", QStringLiteral("\u00d7"), QStringLiteral("Close (Esc)")), &QToolButton::clicked, this,
          [this] {
            hide();
            pane_.setFocus(Qt::OtherFocusReason);
          });
  // textEdited fires for the user's typing but not for setText, so Open clears the status itself.
  connect(FindEdit, &QLineEdit::textEdited, status_, &QLabel::clear);
  // A child widget that is not hidden explicitly would appear together with its parent.
  hide();
}

void FindBar::Open() {
  const QString selected = pane_.SelectionInLine();
  if (!selected.isEmpty()) FindEdit->setText(selected);
  status_->clear();
  show();
  FindEdit->setFocus(Qt::ShortcutFocusReason);
  FindEdit->selectAll();
}

void FindBar::FindNext() { Find(true); }

void FindBar::FindPrevious() { Find(false); }

void FindBar::Find(bool forward) {
  if (FindEdit->text().isEmpty()) {
    Open();
    return;
  }
  // The bar is shown but not focused, so a search started from the pane leaves the focus there
  // while the status can still be read.
  show();
  status_->setText(pane_.Find(FindEdit->text(), forward) ? QString() : QStringLiteral("Not found"));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  // Esc in the box is the bar's own: the window's shortcut for it (which
  // cancels a run) does not get it first.
  if (watched == FindEdit && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Once this is accepted, Qt delivers the key as an ordinary KeyPress, which the branch below
    // uses to hide the bar.
    event->accept();
    return true;
  }
  if (watched == FindEdit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Find(!(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      hide();
      pane_.setFocus(Qt::OtherFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillet
