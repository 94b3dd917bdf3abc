#pragma once
#include <optional>
#include <string>

#include "chat/IncomingMessage.h"

// What the cabinet page reports to the shell.
class CabinetDelegate {
 public:
  virtual ~CabinetDelegate() = default;
  virtual void cabinetBadge(long long count) = 0;
  // Both counts of the same message, for the status icon.
  virtual void cabinetCounts(long long /*unread*/, long long /*inbox*/) {}
  // `message` only when the page gave the message's id and tab.
  virtual void cabinetNotify(const std::string& title, const std::string& body, const std::string& route,
                             const std::optional<IncomingMessage>& message) = 0;
  // `message` only when the page gave one as text.
  virtual void cabinetActionResult(const std::string& req, bool ok, const std::optional<std::string>& message) = 0;
  virtual void cabinetRail(double width) = 0;
  virtual void cabinetSignedOut(const std::string& note) = 0;
};
