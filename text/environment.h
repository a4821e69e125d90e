#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// The raw bytes of the process's environment variable `name`, or nothing when it is not set. The
// one place the process environment is read, by the runner and velk-ci alike.
std::optional<std::string> process_variable(std::string_view name);

// Read access to environment variables, so that the code that interprets them can be tested
// without touching the process environment.
class Environment {
 public:
  virtual ~Environment() = default;
  // The raw bytes of the variable, or nothing when it is not set.
  virtual std::optional<std::string> raw(std::string_view name) const = 0;
  // The value when it is set and valid UTF-8; a value that is not UTF-8 counts as absent.
  std::optional<std::string> text(std::string_view name) const;
};

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> raw(std::string_view name) const override;
};

class MapEnvironment final : public Environment {
 public:
  MapEnvironment() = default;
  MapEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values)
      : values_(values) {}
  void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
  std::optional<std::string> raw(std::string_view name) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace velk
