// The logon dialog's pre-filling, focus and controls.
#include "GuiFixtures.h"

#include "gui/LogonForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::guitest {
namespace {

// Neither sorted nor of one case, so that the tests can tell a sorted list and a match that
// ignores case.
const std::vector<std::string> kAliases = {"gamma", "Demo", "beta", "Alpha"};

// One opening of the dialog. For the stored values null and empty differ: null writes no entry to
// the configuration, while "" writes an empty one.
struct PrefillCase {
  const char* name;
  // Command-line values and what Config.ini remembers (nullptr: nothing).
  const char* alias;
  const char* user;
  const char* password;
  const char* storedAlias;
  const char* storedUser;
  // What the dialog shows.
  const char* shownAlias;
  bool aliasEnabled;
  const char* shownUser;
  bool userEnabled;
  const char* focus;
};

// A switch wins over the stored value. A user switch locks its field; an alias switch does so only
// if the alias is known, so "alpha" shows as a disabled "Alpha". An unknown one does not fall back
// on the stored alias: "Nope" with "beta" stored shows nothing. The focus goes to the alias, the
// user or the password, whichever is empty first, and to the password if none is.
const PrefillCase kPrefillCases[] = {
    {"nothing anywhere", "", "", "", nullptr, nullptr, "", true, "", true, "DBCbx"},
    {"stored alias in another case", "", "", "", "DEMO", nullptr, "Demo", true, "", true, "UserEdit"},
    {"stored alias the engine lost", "", "", "", "Gone", "ann", "", true, "ann", true, "DBCbx"},
    {"stored alias and user", "", "", "", "beta", "ann", "beta", true, "ann", true, "Password"},
    {"user switch only", "", "bob", "", "beta", "ann", "beta", true, "bob", false, "Password"},
    {"alias and user switches", "alpha", "bob", "", nullptr, nullptr, "Alpha", false, "bob", false, "Password"},
    {"password switch only", "", "", "pw", "gamma", "ann", "gamma", true, "ann", true, "Password"},
    {"empty stored user", "", "", "", "gamma", "", "gamma", true, "", true, "UserEdit"},
    // An alias the engine does not know: the list stays enabled, nothing
    // selected, for the user to pick one.
    {"unknown alias switch", "Nope", "", "", "beta", nullptr, "", true, "", true, "DBCbx"},
    {"unknown alias and user switches", "Nope", "bob", "", nullptr, nullptr, "", true, "bob", false, "DBCbx"},
};

TEST(LogonFormTest, PrefillsFromSwitchesThenConfigurationAndFocusesTheFirstEmptyField) {
  for (const PrefillCase& c : kPrefillCases) {
    SCOPED_TRACE(c.name);
    // A new directory and configuration for each row, so that no stored value carries over to the
    // next.
    Scratch scratch;
    if (c.storedAlias) scratch.config.WriteString("Settings", "AliasName", c.storedAlias);
    if (c.storedUser) scratch.config.WriteString("Settings", "UserName", c.storedUser);
    TLogonForm form(kAliases);
    // Comes after the writes above, since it fills the fields from the configuration.
    form.Prepare(scratch.config, c.alias, c.user, c.password);
    form.show();
    Settle();
    auto& alias = Child<QComboBox>(form, "DBCbx");
    auto& user = Child<QLineEdit>(form, "UserEdit");
    auto& password = Child<QLineEdit>(form, "Password");
    EXPECT_EQ(alias.currentText().toStdString(), c.shownAlias);
    EXPECT_EQ(alias.isEnabled(), c.aliasEnabled);
    EXPECT_EQ(user.text().toStdString(), c.shownUser);
    EXPECT_EQ(user.isEnabled(), c.userEnabled);
    EXPECT_EQ(password.text().toStdString(), c.password);
    EXPECT_TRUE(password.isEnabled());
    // The form's own focus widget is asked for, which does not depend on the window being active.
    // ASSERT, because the next line dereferences it.
    ASSERT_NE(form.focusWidget(), nullptr);
    EXPECT_EQ(form.focusWidget()->objectName().toStdString(), c.focus);
    // The spelling is the list's, not the one stored or given: "DEMO" comes back as "Demo".
    EXPECT_EQ(form.AliasText(), c.shownAlias);
    form.reject();
  }
}

TEST(LogonFormTest, ControlsAsTheUserSeesThem) {
  Scratch scratch;
  TLogonForm form(kAliases);
  form.Prepare(scratch.config, "", "", "");
  form.show();
  Settle();
  EXPECT_EQ(form.windowTitle(), "Logon");
  // The aliases sorted without regard to case; nothing chosen yet.
  auto& alias = Child<QComboBox>(form, "DBCbx");
  QStringList items;
  for (int i = 0; i < alias.count(); ++i) items << alias.itemText(i);
  EXPECT_EQ(items, QStringList({"Alpha", "beta", "Demo", "gamma"}));
  EXPECT_FALSE(alias.isEditable());
  // An index of -1 is a combo box with nothing selected, as opposed to one showing the first
  // alias.
  EXPECT_EQ(alias.currentIndex(), -1);

  // Labels lead to their fields; the password is masked.
  EXPECT_EQ(Child<QLabel>(form, "AliasLabel").text(), "&Alias name");
  EXPECT_EQ(Child<QLabel>(form, "AliasLabel").buddy(), &alias);
  EXPECT_EQ(Child<QLabel>(form, "UserLabel").buddy(), &Child<QLineEdit>(form, "UserEdit"));
  EXPECT_EQ(Child<QLabel>(form, "PwdLabel").buddy(), &Child<QLineEdit>(form, "Password"));
  EXPECT_EQ(Child<QLineEdit>(form, "Password").echoMode(), QLineEdit::Password);
  EXPECT_EQ(Child<QLabel>(form, "Image").pixmap().size(), QSize(64, 64));

  // Tab order: alias, user, password, OK, Cancel.
  QStringList order;
  // The focus chain is a ring that also holds widgets Tab passes over, such as labels. The inner
  // loop skips those, and the outer step moves on from the widget just recorded.
  QWidget* widget = &alias;
  for (int i = 0; i < 5; ++i, widget = widget->nextInFocusChain()) {
    while (!(widget->focusPolicy() & Qt::TabFocus)) widget = widget->nextInFocusChain();
    order << widget->objectName();
  }
  EXPECT_EQ(order, QStringList({"DBCbx", "UserEdit", "Password", "OkBtn", "CancelBtn"}));
  EXPECT_TRUE(Child<QPushButton>(form, "OkBtn").isDefault());

  // Each label's accelerator moves the focus to its field.
  form.activateWindow();
  // Shortcuts work only in the active window, so the keys below would be lost without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // The focus starts on the alias list, and the keys go password, user, alias, so that each press
  // has to move it.
  QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(form.focusWidget(), &Child<QLineEdit>(form, "Password"));
  QTest::keyClick(&form, Qt::Key_U, Qt::AltModifier);
  EXPECT_EQ(form.focusWidget(), &Child<QLineEdit>(form, "UserEdit"));
  QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(form.focusWidget(), &alias);
  form.reject();
}

// With no switches and nothing stored the fields start empty, so what is typed is their whole
// content. The texts are read after OK has ended the dialog, and the space in the password must
// survive.
TEST(LogonFormTest, ConfirmedTextsAreWhatTheFieldsHold) {
  Scratch scratch;
  TLogonForm form(kAliases);
  form.Prepare(scratch.config, "", "", "");
  form.show();
  Settle();
  auto& alias = Child<QComboBox>(form, "DBCbx");
  alias.setCurrentIndex(alias.findText("beta"));
  QTest::keyClicks(&Child<QLineEdit>(form, "UserEdit"), "ann");
  QTest::keyClicks(&Child<QLineEdit>(form, "Password"), "se cret");
  QTest::mouseClick(&Child<QPushButton>(form, "OkBtn"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.AliasText(), "beta");
  EXPECT_EQ(form.UserText(), "ann");
  EXPECT_EQ(form.PasswordText(), "se cret");
}

}  // namespace
}  // namespace quillet::guitest
