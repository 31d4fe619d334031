#include "gui/Startup.h"

#include "common/Error.h"
#include "common/ExecutablePath.h"
#include "gui/Artwork.h"
#include "gui/ErrorReport.h"
#include "gui/FreedMemory.h"
#include "gui/LogonForm.h"
#include "gui/MainForm.h"
#include "gui/OptionsForm.h"
#include "session/Logon.h"
#include "session/ProjectData.h"

#include <QApplication>

namespace quillet {
namespace {

// The application title: the caption of the error report and of the
// program as a whole.
void SetApplicationTitle(const std::string& title) {
  QGuiApplication::setApplicationDisplayName(QString::fromLocal8Bit(title));
}

}  // namespace

int RunQuillet(const std::vector<std::string>& arguments, const Engine& engine, const IniFile& config,
               const MainFormReady& afterShown) {
  ReturnLargeBlocksWhenFreed();
  PutLargeBlocksOnHugePages();
  SetApplicationTitle(DefaultApplicationTitle(ExecutablePath()));
  // The credentials of the open connection, kept until the process ends.
  std::string logonAlias, logonUser, logonPassword;
  try {
    TProjectData projectData(engine);
    const TitleSetter setTitle = SetApplicationTitle;
    const LogonDialog dialog = [&config, &setTitle](TProjectData& database, std::string& alias, std::string& user,
                                                    std::string& password) {
      RunLogonForm(database, config, setTitle, alias, user, password);
    };
    // The windows are built while the switches' connection opens: both
    // take a while, and neither needs the other. The icon, which every
    // window shows, is drawn first among them.
    SwitchLogon begun = BeginLogon(engine, arguments);
    QApplication::setWindowIcon(ApplicationIcon());
    TMainForm mainForm(projectData, config);
    TOptionsForm optionsForm(config, &mainForm);
    mainForm.SetOptionsForm(&optionsForm);
    Logon(projectData, begun, logonAlias, logonUser, logonPassword, dialog, setTitle);
    mainForm.show();
    if (afterShown) afterShown(mainForm);
    QApplication::exec();
    return 0;
  } catch (const Abort&) {
    return 0;
  } catch (const std::exception& error) {
    ShowErrorReport(error);
    return 1;
  }
}

}  // namespace quillet
