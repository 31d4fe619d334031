// The logon dialog: alias, user name and password for the one connection.
#pragma once

#include "session/ProjectData.h"
#include "settings/IniFile.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class TLogonForm : public QDialog {
 public:
  // A dialog offering aliasNames (shown sorted without regard to case).
  explicit TLogonForm(const std::vector<std::string>& aliasNames, QWidget* parent = nullptr);

  // Pre-fills the fields. A non-empty command-line alias or user name is the
  // default and disables its field; an empty one falls back to what config
  // remembers. The default alias selects the first list item equal to it
  // without regard to case; with none nothing is selected.
  void Prepare(const IniFile& config, const std::string& alias, const std::string& user,
               const std::string& password);

  // The texts the user confirmed: the alias shown (empty when none is
  // selected), the user name and the password.
  std::string AliasText() const;
  std::string UserText() const;
  std::string PasswordText() const;

  // Whether the command-line alias given to Prepare is none of the list's;
  // the list is then left enabled, nothing selected, to pick one from.
  bool AliasUnknown() const { return aliasUnknown_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Gives the focus to the first field that is still empty and can take
  // the focus, else to the password.
  void FormShow();

  QLabel* Image;
  QLabel* AliasLabel;
  QComboBox* DBCbx;
  QLabel* UserLabel;
  QLineEdit* UserEdit;
  QLabel* PwdLabel;
  QLineEdit* Password;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  bool aliasUnknown_ = false;
};

// The dialog path of the logon decision: shows the dialog pre-filled from
// alias, user and password (the command-line values) and config; on OK
// connects through ConnectDatabase with the dialog's texts, stores them into
// the three strings and writes "AliasName", then "UserName" of section
// "Settings". Throws Abort when the user cancels; a failed connection or
// write throws its error, the file then not written (or written only up to
// the failing entry). The dialog is gone when this returns.
void RunLogonForm(TProjectData& database, const IniFile& config, const TitleSetter& setTitle, std::string& alias,
                  std::string& user, std::string& password);

}  // namespace quillet
