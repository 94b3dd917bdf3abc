#pragma once
#include <optional>
#include <string>

#include "chat/IncomingMessage.h"

// What the cabinet page reports to the shell: its rail and the end of the session.
class CabinetDelegate {
 public:
  virtual ~CabinetDelegate() = default;
  virtual void cabinetRail(double width) = 0;
  virtual void cabinetSignedOut(const std::string& note) = 0;
};

// What the cabinet page reports for the alerts: the counts and the visitors' messages, and how
// the replies went.
class CabinetAlerts {
 public:
  virtual ~CabinetAlerts() = default;
  virtual void badge(long long count) = 0;
  // Both counts of the same message, for the status icon.
  virtual void counts(long long /*unread*/, long long /*inbox*/) {}
  // `message` only when the page gave the message's id and tab.
  virtual void notify(const std::string& title, const std::string& body, const std::string& route,
                      const std::optional<IncomingMessage>& message) = 0;
  // `message` only when the page gave one as text.
  virtual void actionResult(const std::string& req, bool ok, const std::optional<std::string>& message) = 0;
};
