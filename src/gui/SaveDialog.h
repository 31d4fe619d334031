// The file dialog of Save as and the written script file.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QFileDialog;
class QWidget;

namespace quillet {

// Sets dialog up as Save as shows it: title "Save SQL scripts as", the one
// filter "SQL Scripts (*.sql)", ".sql" added to a name typed without an
// extension, no overwrite prompt, opening with fileName.
void ConfigureSaveDialog(QFileDialog& dialog, const QString& fileName);

// Runs a configured dialog and returns the chosen path, or empty when the
// user cancelled. The window is handed one; tests hand their own, since a
// native dialog cannot be driven.
using SaveDialogRunner = std::function<QString(QFileDialog& dialog)>;

// The runner of the program: runs the dialog modally.
QString RunSaveDialogModally(QFileDialog& dialog);

// Shows the Save as dialog over parent through run; the chosen path, or
// empty when the user cancelled.
QString ChooseSaveFile(QWidget* parent, const QString& fileName, const SaveDialogRunner& run);

// Replaces the file at path by text, byte for byte, or leaves it as it was:
// Error "Cannot create file <path>" when the file cannot be created, "Stream
// write error" when the text cannot be written whole.
void SaveScriptFile(const std::string& path, std::string_view text);

}  // namespace quillet
