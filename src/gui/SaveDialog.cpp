#include "gui/SaveDialog.h"

#include "common/AtomicFile.h"
#include "common/Error.h"

#include <QFileDialog>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

// A file that exists but may not be replaced: a directory, or a file the
// user may not write to, which replacing it by renaming would overrule.
bool Unreplaceable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

void ConfigureSaveDialog(QFileDialog& dialog, const QString& fileName) {
  dialog.setWindowTitle(QStringLiteral("Save SQL scripts as"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("SQL Scripts (*.sql)"));
  dialog.setDefaultSuffix(QStringLiteral("sql"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
}

QString RunSaveDialogModally(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

QString ChooseSaveFile(QWidget* parent, const QString& fileName, const SaveDialogRunner& run) {
  QFileDialog dialog(parent);
  ConfigureSaveDialog(dialog, fileName);
  return run(dialog);
}

void SaveScriptFile(const std::string& path, std::string_view text) {
  if (Unreplaceable(path)) throw Error("Cannot create file " + path);
  AtomicFile file(path);
  if (!file.Ok()) throw Error("Cannot create file " + path);
  file.Write(text);
  if (!file.Commit()) throw Error("Stream write error");
}

}  // namespace quillet
