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

// Reads the switches from arguments; with alias, user name and password all
// non-empty connects at once, else runs the dialog. Throws the connection's
// error or Abort; there is no retry.
void Logon(TProjectData& database, const std::vector<std::string>& arguments, std::string& alias,
           std::string& user, std::string& password, const LogonDialog& dialog, const TitleSetter& setTitle);

}  // namespace quillet
