// The one database connection of the process, found by its database name.
#pragma once

#include "engine/Engine.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

class TProjectData {
 public:
  explicit TProjectData(const Engine& engine) : engine_(engine) {}

  const std::string DatabaseName = "ProjectDB";
  const std::string SessionName = "Default";
  bool LoginPrompt = false;
  std::string AliasName;

  // Sets the parameter line "name=value" (names compared without case); an
  // empty value removes the line instead.
  void SetParam(const std::string& name, const std::string& value);
  // The value of a parameter, empty when absent.
  std::string Param(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Params() const { return params_; }

  // Opens the database of AliasName with "USER NAME" and "PASSWORD". Throws
  // the engine's error; stays closed then.
  void Open();
  // Takes connection, opened elsewhere to the database of AliasName with
  // the same parameters, as if Open had made it.
  void Adopt(std::unique_ptr<Connection> connection) { connection_ = std::move(connection); }
  bool Connected() const { return connection_ != nullptr; }
  // The open connection; only valid while Connected().
  Connection& Database() { return *connection_; }
  const Engine& DatabaseEngine() const { return engine_; }

 private:
  const Engine& engine_;
  std::vector<std::pair<std::string, std::string>> params_;
  std::unique_ptr<Connection> connection_;
};

// Shows a new application title.
using TitleSetter = std::function<void(const std::string& title)>;

// Switches the login prompt off, sets the alias and both parameters, opens the
// connection and then retitles the application "<user> - Quillet". A failed
// open throws the engine's error and changes nothing else.
void ConnectDatabase(TProjectData& database, const std::string& alias, const std::string& user,
                     const std::string& password, const TitleSetter& setTitle);

// A connection on its way, opening on a thread of its own.
using OpeningConnection = std::future<std::unique_ptr<Connection>>;
// Starts opening the database of alias with user and password, as Open
// would, on a thread of its own; the engine must outlive the wait for it.
OpeningConnection BeginConnect(const Engine& engine, const std::string& alias, const std::string& user,
                               const std::string& password);
// ConnectDatabase with the connection that opening, begun with the same
// alias, user and password, brings: waits for it instead of opening another.
void ConnectDatabase(TProjectData& database, const std::string& alias, const std::string& user,
                     const std::string& password, const TitleSetter& setTitle, OpeningConnection& opening);

// The title before logon: the executable's file name up to its first ".",
// every character after the first in lower case.
std::string DefaultApplicationTitle(const std::string& executablePath);

}  // namespace quillet
