#pragma once
#include <string>

#include "cabinet/IncomingMessage.h"

// What the cabinet page reports to the shell.
class CabinetDelegate {
 public:
  virtual ~CabinetDelegate() = default;
  virtual void cabinetBadge(long long count) = 0;
  virtual void cabinetNotify(const std::string& title, const std::string& body, const std::string& route,
                             const IncomingMessage& message) = 0;
  virtual void cabinetActionResult(const std::string& req, bool ok, const std::string& message) = 0;
  virtual void cabinetRail(double width) = 0;
  virtual void cabinetSignedOut(const std::string& note) = 0;
};
