#pragma once
#include <string>

// One visitor message as the page reports it.
struct IncomingMessage {
  std::string id;   // given back to the page unchanged with every popup action
  std::string tab;  // likewise
  std::string visitor;
  std::string site;
  std::string body;
  bool handoff = false;  // the conversation was handed over to this operator
  bool operator==(const IncomingMessage&) const = default;
};
