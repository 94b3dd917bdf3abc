#pragma once
#include <glib/gi18n.h>

#include <optional>
#include <string>
#include <variant>

#include "chat/IncomingMessage.h"

// A message the cabinet page posted to the "quorix" handler, read into typed fields. A field
// is used only when it has the expected JSON type; otherwise it takes its default.
namespace cabinet {

struct BadgeMessage {
  long long count = 0;  // `unread` when at least 1, else `inbox`
  long long unread = 0;  // as the page gave them
  long long inbox = 0;
};
struct SoundMessage {};
struct NotifyMessage {
  std::string title = "Quorix";
  std::string body;
  std::string route = "#/dialogs";
  std::optional<IncomingMessage> message;  // absent without a text `id` and `tab`
};
struct ActionResultMessage {
  std::string req;
  bool ok = false;
  std::optional<std::string> message;
};
struct RailMessage {
  long long width = 0;  // page points, before the page zoom
};
struct LogoutMessage {};

using BridgeMessage = std::variant<BadgeMessage, SoundMessage, NotifyMessage, ActionResultMessage,
                                   RailMessage, LogoutMessage>;

inline constexpr const char* kDefaultVisitor = N_("Посетитель");

// The message body as JSON text (what the engine turns the posted value into). Nothing for a
// body that is not an object, has no text `type`, or names a type the client does not know.
std::optional<BridgeMessage> parseBridgeMessage(const std::string& json);

}  // namespace cabinet
