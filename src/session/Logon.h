// The logon decision at start-up.
#pragma once

#include "session/ProjectData.h"

#include <functional>
#include <string>
#include <vector>

namespace quillet {

// Runs the logon dialog: pre-filled from the three strings, it connects
// through ConnectDatabase, then stores its values into the strings and
// remembers alias and user name. Throws Abort when the user cancels.
using LogonDialog = std::function<void(TProjectData& database, std::string& alias, std::string& user,
                                       std::string& password)>;

// The logon the switches ask for, begun as soon as they are read: with
// alias, user name and password all non-empty the connection opens on a
// thread of its own while the caller goes on (builds its window, say).
struct SwitchLogon {
  std::string alias, user, password;
  OpeningConnection opening;  // valid only with all three
};
// Reads the switches from arguments and begins their connection.
SwitchLogon BeginLogon(const Engine& engine, const std::vector<std::string>& arguments);

// Ends the logon begun: waits for the switches' connection and takes it,
// else runs the dialog, pre-filled from the switches given. Leaves the
// credentials in alias, user and password. Throws the connection's error
// or Abort; there is no retry.
void Logon(TProjectData& database, SwitchLogon& begun, std::string& alias, std::string& user, std::string& password,
           const LogonDialog& dialog, const TitleSetter& setTitle);

}  // namespace quillet
