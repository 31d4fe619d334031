/*
 * Keeps the connection parameters and makes the connection, at once or on a thread of its own.
 * Both ConnectDatabase overloads run the same steps in Connect and differ in the callable they
 * pass: one calls Open, the other waits for the future from BeginConnect and hands its result to
 * Adopt.
 */
#include "session/ProjectData.h"

#include "common/Text.h"

#include <algorithm>
#include <cctype>

namespace quillet {

void TProjectData::SetParam(const std::string& name, const std::string& value) {
  auto line = std::find_if(params_.begin(), params_.end(), [&](const auto& p) { return EqualIgnoringAsciiCase(p.first, name); });
  if (value.empty()) {
    if (line != params_.end()) params_.erase(line);
  } else if (line != params_.end()) {
    line->second = value;
  } else {
    params_.emplace_back(name, value);
  }
}

std::string TProjectData::Param(const std::string& name) const {
  for (const auto& [key, value] : params_)
    if (EqualIgnoringAsciiCase(key, name)) return value;
  return {};
}

void TProjectData::Open() {
  connection_ = engine_.Connect(AliasName, Param("USER NAME"), Param("PASSWORD"));
}

namespace {

// The steps of a logon around open, which makes the connection.
template <typename Open>
void Connect(TProjectData& database, const std::string& alias, const std::string& user, const std::string& password,
             const TitleSetter& setTitle, Open open) {
  database.LoginPrompt = false;
  database.AliasName = alias;
  database.SetParam("USER NAME", user);
  database.SetParam("PASSWORD", password);
  // Open reads the alias and parameters back from database, so they are set first. A throw here
  // skips the title but leaves them set.
  open();
  setTitle(user + " - Quillet");
}

}  // namespace

void ConnectDatabase(TProjectData& database, const std::string& alias, const std::string& user,
                     const std::string& password, const TitleSetter& setTitle) {
  Connect(database, alias, user, password, setTitle, [&database] { database.Open(); });
}

OpeningConnection BeginConnect(const Engine& engine, const std::string& alias, const std::string& user,
                               const std::string& password) {
  // The strings are copied because the caller's may change while the thread runs; engine is only
  // referenced. An error stays in the future until get rethrows it.
  return std::async(std::launch::async, [&engine, alias, user, password] { return engine.Connect(alias, user, password); });
}

void ConnectDatabase(TProjectData& database, const std::string& alias, const std::string& user,
                     const std::string& password, const TitleSetter& setTitle, OpeningConnection& opening) {
  Connect(database, alias, user, password, setTitle, [&database, &opening] { database.Adopt(opening.get()); });
}

std::string DefaultApplicationTitle(const std::string& executablePath) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
  std::string name = executablePath.substr(executablePath.rfind('/') + 1);
  name = name.substr(0, name.find('.'));
  // "/opt/MyTool.bin" has become "MyTool" by now and ends as "Mytool".
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

}  // namespace quillet
