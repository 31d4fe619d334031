/*
 * Splits the logon in two so that the connection can open while the caller goes on: BeginLogon
 * starts it from the switches, and Logon later collects it or falls back to the dialog.
 */
#include "session/Logon.h"

#include "session/CommandLine.h"

#include <utility>

namespace quillet {

SwitchLogon BeginLogon(const Engine& engine, const std::vector<std::string>& arguments) {
  SwitchLogon begun;
  ParseCommandLine(arguments, begun.alias, begun.user, begun.password);
  if (!begun.alias.empty() && !begun.user.empty() && !begun.password.empty())
    begun.opening = BeginConnect(engine, begun.alias, begun.user, begun.password);
  return begun;
}

void Logon(TProjectData& database, SwitchLogon& begun, std::string& alias, std::string& user, std::string& password,
           const LogonDialog& dialog, const TitleSetter& setTitle) {
  // The connecting thread holds its own copies, so these strings can be moved out while it still
  // runs.
  alias = std::move(begun.alias);
  user = std::move(begun.user);
  password = std::move(begun.password);
  if (begun.opening.valid()) {
    ConnectDatabase(database, alias, user, password, setTitle, begun.opening);
    return;
  }
  dialog(database, alias, user, password);
}

}  // namespace quillet
