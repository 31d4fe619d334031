#include "session/Logon.h"

#include "session/CommandLine.h"

namespace quillet {

void Logon(TProjectData& database, const std::vector<std::string>& arguments, std::string& alias,
           std::string& user, std::string& password, const LogonDialog& dialog, const TitleSetter& setTitle) {
  ParseCommandLine(arguments, alias, user, password);
  if (!alias.empty() && !user.empty() && !password.empty()) {
    ConnectDatabase(database, alias, user, password, setTitle);
    return;
  }
  dialog(database, alias, user, password);
}

}  // namespace quillet
