// An environment variable set (or unset) for one test, and put back as it
// was when the test's scope ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace websaver::testing {

class ScopedVariable {
 public:
  // `value` nullopt unsets the variable.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* had = std::getenv(name)) had_ = had;
    Set(value);
  }
  ~ScopedVariable() { Set(had_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> had_;
};

}  // namespace websaver::testing
