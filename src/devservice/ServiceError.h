#pragma once
#include <string>

namespace devservice {

// A refusal as the service phrases it: the status and the `detail` {code, message} body.
struct ServiceError {
  int status;
  std::string code;
  std::string message;
};

}  // namespace devservice
