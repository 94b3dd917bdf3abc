/*
 * Checks the bridge message parser against a second reading of the same bytes as plain JSON. When
 * the parser refuses an input, the JSON must not name a known type; when it accepts a JSON object,
 * the variant it returns must match the type named there. Further rules tie a notification's parts
 * together and compare the badge count with the unread field.
 */
#include <nlohmann/json.hpp>

#include <string>

#include "Targets.h"
#include "cabinet/rules/BridgeMessage.h"

namespace fuzz {

namespace {

using nlohmann::json;

// A missing key and a value that is not a string give the same empty result, so {"type": 5} counts
// as having no type.
std::optional<std::string> textOf(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

void bridgeMessage(std::string_view input) {
  const std::string text(input);
  auto message = cabinet::parseBridgeMessage(text);
  // With exceptions off, malformed text gives a discarded value whose is_object() is false, so the
  // comparisons with the JSON are skipped.
  json body = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message) {
    // What the reader of plain JSON takes for a known message is never dropped.
    if (!body.is_object()) return;
    auto type = textOf(body, "type");
    require(!type || (*type != "sound" && *type != "logout" && *type != "badge" && *type != "notify" &&
                      *type != "actionResult" && *type != "rail"),
            "a message of a known type is read");
    return;
  }
  if (body.is_object()) {
    auto type = textOf(body, "type");
    require(type.has_value(), "only a message with a text type is read");
    const char* expected = std::visit(
        [](const auto& m) -> const char* {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, cabinet::BadgeMessage>) return "badge";
          if constexpr (std::is_same_v<M, cabinet::SoundMessage>) return "sound";
          if constexpr (std::is_same_v<M, cabinet::NotifyMessage>) return "notify";
          if constexpr (std::is_same_v<M, cabinet::ActionResultMessage>) return "actionResult";
          if constexpr (std::is_same_v<M, cabinet::RailMessage>) return "rail";
          // Whatever has no branch above is expected to be a logout, so a new message type needs
          // its own branch here and its name in the list for refused messages.
          return "logout";
        },
        *message);
    require(*type == expected, "the message is of the type it names");
  }
  if (auto* notify = std::get_if<cabinet::NotifyMessage>(&*message)) {
    if (notify->message) {
      require(notify->message->body == notify->body, "the alert and the popup show one body");
      require(!notify->message->visitor.empty(), "a visitor has a name");
    }
  }
  if (auto* badge = std::get_if<cabinet::BadgeMessage>(&*message)) {
    if (body.is_object()) {
      auto unread = body.find("unread");
      if (unread != body.end() && unread->is_number_integer() && unread->get<long long>() >= 1)
        require(badge->count == unread->get<long long>(), "unread messages come first");
    }
  }
}

}  // namespace fuzz
