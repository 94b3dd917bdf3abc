/*
 * Turns JSON text from the page into one of the typed messages. The text is first repaired where
 * an escape would make the parser reject it, then parsed without exceptions, and its type field
 * selects the builder. The builders read fields through helpers that give nothing for a missing
 * key or a wrong JSON type, so one bad field falls back to a default and does not discard the
 * message.
 */
#include "cabinet/rules/BridgeMessage.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <limits>

namespace cabinet {

namespace {

using nlohmann::json;

std::optional<std::string> text(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A JSON integer that fits; reals (3.5, 1e300) and integers past the range do not count.
std::optional<long long> integral(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end()) return std::nullopt;
  // Tested first because is_number_integer() is also true for unsigned values, and reading a large
  // one as signed would wrap: 9223372036854775808 must give nothing. Negative numbers reach the
  // second test.
  if (it->is_number_unsigned()) {
    auto value = it->get<unsigned long long>();
    if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(value);
  }
  if (it->is_number_integer()) return it->get<long long>();
  return std::nullopt;
}

std::optional<bool> boolean(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

bool isHex4(const std::string& s, size_t at) {
  // The length is checked before any digit is read, so an escape cut off at the end of the text is
  // simply not hexadecimal.
  if (at + 4 > s.size()) return false;
  for (size_t i = at; i < at + 4; ++i)
    if (std::isxdigit(static_cast<unsigned char>(s[i])) == 0) return false;
  return true;
}

// The engine writes a lone surrogate (half of a cut emoji) as "\udXXX", which the JSON reader
// refuses; it becomes U+FFFD so the rest of the message still counts.
std::string replaceLoneSurrogates(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  auto code = [&](size_t at) { return std::stoul(in.substr(at, 4), nullptr, 16); };
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 >= in.size()) {
      out += in[i];
      continue;
    }
    if (in[i + 1] != 'u' || !isHex4(in, i + 2)) {
      out += in.substr(i, 2);
      ++i;
      continue;
    }
    unsigned long cp = code(i + 2);
    bool high = cp >= 0xD800 && cp <= 0xDBFF, low = cp >= 0xDC00 && cp <= 0xDFFF;
    if (high && i + 12 <= in.size() && in.compare(i + 6, 2, "\\u") == 0 && isHex4(in, i + 8) &&
        code(i + 8) >= 0xDC00 && code(i + 8) <= 0xDFFF) {
      out += in.substr(i, 12);
      i += 11;
    } else if (high || low) {
      out += "\\ufffd";
      i += 5;
    } else {
      out += in.substr(i, 6);
      i += 5;
    }
  }
  return out;
}

BadgeMessage badge(const json& body) {
  long long unread = integral(body, "unread").value_or(0);
  long long inbox = integral(body, "inbox").value_or(0);
  // With unread 3 and inbox 7 the count is 3; with unread 0, negative or missing it is 7.
  return {unread >= 1 ? unread : inbox, unread, inbox};
}

NotifyMessage notify(const json& body) {
  NotifyMessage out;
  out.title = text(body, "title").value_or("Quorix");
  out.body = text(body, "body").value_or("");
  out.route = text(body, "route").value_or("#/dialogs");
  auto id = text(body, "id"), tab = text(body, "tab");
  if (id && tab) {
    IncomingMessage message;
    message.id = *id;
    message.tab = *tab;
    // An empty name would leave the card's visitor line, and what it says, without anyone.
    auto visitor = text(body, "visitor");
    message.visitor = visitor && !visitor->empty() ? *visitor : std::string(_(kDefaultVisitor));
    message.site = text(body, "site").value_or("");
    message.body = out.body;
    // A missing reason compares unequal to the text, so it gives false.
    message.handoff = text(body, "reason") == "handoff";
    out.message = message;
  }
  return out;
}

ActionResultMessage actionResult(const json& body) {
  // A result without a boolean ok counts as failed. The message stays optional, so an absent one
  // differs from an empty one.
  return {text(body, "req").value_or(""), boolean(body, "ok").value_or(false), text(body, "message")};
}

}  // namespace

std::optional<BridgeMessage> parseBridgeMessage(const std::string& jsonText) {
  // Malformed text yields a discarded value here, which is not an object and so ends at the next
  // test.
  json body = json::parse(replaceLoneSurrogates(jsonText), nullptr, /*allow_exceptions=*/false);
  if (!body.is_object()) return std::nullopt;
  auto type = text(body, "type");
  if (!type) return std::nullopt;
  if (*type == "badge") return badge(body);
  if (*type == "sound") return SoundMessage{};
  if (*type == "notify") return notify(body);
  if (*type == "actionResult") return actionResult(body);
  if (*type == "rail") return RailMessage{integral(body, "width").value_or(0)};
  if (*type == "logout") return LogoutMessage{};
  return std::nullopt;
}

}  // namespace cabinet
