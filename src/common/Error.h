// The program's one error type. Its message is exactly what the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace quillet {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The silent abort: an error that no report shows (the user cancelled logon).
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace quillet
