#include "gui/ScriptPane.h"

#include <QFontDatabase>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace quillet {
namespace {

// A document's line breaks (between blocks, and within one after
// Shift+Enter) as CR LF.
QString WithLineBreaks(QString text) {
  text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
  return text;
}

}  // namespace

ScriptPane::ScriptPane(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(false);
  // Scripts read best with their columns lined up.
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

ScriptPane::Appender::Appender(ScriptPane& pane, Kind kind)
    : cursor_(pane.document()), restoreUndo_(kind == kBulk && pane.document()->isUndoRedoEnabled()) {
  if (restoreUndo_) pane.document()->setUndoRedoEnabled(false);
  cursor_.movePosition(QTextCursor::End);
  cursor_.beginEditBlock();
}

ScriptPane::Appender::~Appender() {
  cursor_.endEditBlock();
  if (restoreUndo_) cursor_.document()->setUndoRedoEnabled(true);
}

void ScriptPane::Appender::Append(std::string_view text) {
  cursor_.insertText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ScriptPane::Script() const {
  return WithLineBreaks(document()->toRawText()).toLocal8Bit().toStdString();
}

QMimeData* ScriptPane::createMimeDataFromSelection() const {
  auto* mime = new QMimeData;
  mime->setText(WithLineBreaks(textCursor().selectedText()));
  return mime;
}

}  // namespace quillet
