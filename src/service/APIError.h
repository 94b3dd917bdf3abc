#pragma once
#include <optional>
#include <string>

// A failed service call. `message` is shown to the operator unchanged.
struct APIError {
  int status = 0;                   // HTTP status; 0 when no HTTP reply came
  std::optional<std::string> code;  // the service's reason, or "offline"
  std::string message;
  bool operator==(const APIError&) const = default;
};
