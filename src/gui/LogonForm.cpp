/*
 * Builds the logon dialog in code, fills it from the command-line values or the settings, and runs
 * it once to open the connection. RunLogonForm drives it: the constructor fills the alias list,
 * Prepare then looks the default alias up in that list, and showing the dialog places the focus by
 * what Prepare left empty. The order matters, since each step reads what the one before it set.
 * Texts are local 8-bit strings outside the widgets and QStrings inside, converted on the way in
 * and out.
 */
#include "gui/LogonForm.h"

#include "catalog/Catalog.h"
#include "common/Error.h"
#include "gui/Artwork.h"
#include "gui/ErrorReport.h"

#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {
namespace {

QString Text(const std::string& text) {
  return QString::fromLocal8Bit(text);
}

// The way back from Text(). A character that the local encoding lacks does not survive it.
std::string Bytes(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

// The buddy makes the caption's ampersand letter work: Alt+U in "&User name" moves the focus to
// the user field. The field must therefore exist before its label.
QLabel* FieldLabel(const char* name, const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->setBuddy(buddy);
  return label;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMinimumWidth(213);
  return edit;
}

}  // namespace

TLogonForm::TLogonForm(const std::vector<std::string>& aliasNames, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("LogonForm"));
  setWindowTitle(QStringLiteral("Logon"));
  setWindowIcon(LogonIcon());

  Image = new QLabel(this);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setPixmap(LogonPicture());
  Image->setFixedSize(64, 64);

  DBCbx = new QComboBox(this);
  DBCbx->setObjectName(QStringLiteral("DBCbx"));
  DBCbx->setMinimumWidth(213);
  QStringList names;
  for (const std::string& name : aliasNames) names << Text(name);
  QCollator order;
  order.setCaseSensitivity(Qt::CaseInsensitive);
  // Names that differ only in case compare equal here, and the stable sort keeps them in the order
  // they came in.
  std::stable_sort(names.begin(), names.end(), order);
  DBCbx->addItems(names);
  // Adding items to an empty combo box selects the first one. This undoes it, so that an alias
  // nobody chose is not taken for a choice.
  DBCbx->setCurrentIndex(-1);

  UserEdit = Edit("UserEdit", this);
  Password = Edit("Password", this);
  Password->setEchoMode(QLineEdit::Password);
  Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

  AliasLabel = FieldLabel("AliasLabel", QStringLiteral("&Alias name"), DBCbx, this);
  UserLabel = FieldLabel("UserLabel", QStringLiteral("&User name"), UserEdit, this);
  PwdLabel = FieldLabel("PwdLabel", QStringLiteral("&Password"), Password, this);

  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

  auto* fields = new QVBoxLayout;
  fields->setSpacing(2);
  for (auto [label, field] : {std::pair<QWidget*, QWidget*>{AliasLabel, DBCbx}, {UserLabel, UserEdit},
                              {PwdLabel, Password}}) {
    fields->addWidget(label);
    fields->addWidget(field);
    fields->addSpacing(8);
  }
  auto* top = new QHBoxLayout;
  top->addWidget(Image, 0, Qt::AlignTop);
  top->addSpacing(16);
  top->addLayout(fields, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // Ties the dialog to its layout's preferred size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(DBCbx, UserEdit);
  setTabOrder(UserEdit, Password);
  setTabOrder(Password, OkBtn);
  setTabOrder(OkBtn, CancelBtn);
  Password->setFocus();

  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TLogonForm::Prepare(const IniFile& config, const std::string& alias, const std::string& user,
                         const std::string& password) {
  const std::string defaultAlias = alias.empty() ? config.ReadString("Settings", "AliasName", "") : alias;
  // Without Qt::MatchCaseSensitive this match ignores case: "SALES" selects "Sales". A name not in
  // the list gives -1, which clears the selection.
  DBCbx->setCurrentIndex(defaultAlias.empty() ? -1 : DBCbx->findText(Text(defaultAlias), Qt::MatchFixedString));
  // Reads the index just set, so it must follow the lookup. A remembered alias that is missing
  // from the list does not count as unknown: only one passed in does.
  aliasUnknown_ = !alias.empty() && DBCbx->currentIndex() < 0;
  DBCbx->setEnabled(alias.empty() || aliasUnknown_);

  UserEdit->setText(Text(user.empty() ? config.ReadString("Settings", "UserName", "") : user));
  UserEdit->setEnabled(user.empty());
  Password->setText(Text(password));
}

std::string TLogonForm::AliasText() const {
  return Bytes(DBCbx->currentText());
}

std::string TLogonForm::UserText() const {
  return Bytes(UserEdit->text());
}

std::string TLogonForm::PasswordText() const {
  return Bytes(Password->text());
}

void TLogonForm::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// With a known alias passed in and no user name, the alias box is filled and disabled, so the user
// field gets the focus; with both filled, the password does, even if it already has text.
void TLogonForm::FormShow() {
  // A field that cannot take the focus (an alias list disabled by a
  // command-line alias the engine does not know) is passed over.
  if (DBCbx->currentText().isEmpty() && DBCbx->isEnabled())
    DBCbx->setFocus(Qt::OtherFocusReason);
  else if (UserEdit->text().isEmpty() && UserEdit->isEnabled())
    UserEdit->setFocus(Qt::OtherFocusReason);
  else
    Password->setFocus(Qt::OtherFocusReason);
}

void RunLogonForm(TProjectData& database, const IniFile& config, const TitleSetter& setTitle, std::string& alias,
                  std::string& user, std::string& password) {
  std::vector<std::string> names;
  GetAliasNames(database.DatabaseEngine(), names);
  TLogonForm form(names);
  form.Prepare(config, alias, user, password);
  // Named before the dialog opens, where the user can pick a known one.
  if (form.AliasUnknown()) ShowErrorReport(QString::fromLocal8Bit("Unknown database alias: " + alias));
  if (form.exec() != QDialog::Accepted) throw Abort();
  // Kept apart from the caller's strings until the connection stands: if ConnectDatabase throws,
  // alias, user and password still hold their old values.
  const std::string newAlias = form.AliasText(), newUser = form.UserText(), newPassword = form.PasswordText();
  ConnectDatabase(database, newAlias, newUser, newPassword, setTitle);
  alias = newAlias;
  user = newUser;
  password = newPassword;
  // Prepare reads these two entries as defaults the next time. The password is not written.
  config.WriteString("Settings", "AliasName", alias);
  config.WriteString("Settings", "UserName", user);
}

}  // namespace quillet
