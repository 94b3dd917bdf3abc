/*
 * Parses the body once, then checks each member when a route asks for it. A getter gives nothing
 * both for a member left out and for a wrong one; the difference is kept in a flag that, once set,
 * stays set. So valid() has its full meaning only after the last getter has run.
 */
#include "devservice/JsonBody.h"

namespace devservice {

JsonBody::JsonBody(std::string_view text, Empty empty) {
  // An empty body also finds no other character, so it counts as white space.
  if (empty == Empty::object && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    json_ = nlohmann::json::object();
  } else {
    // With exceptions off, broken JSON gives a discarded value, which leaves object_ false.
    json_ = nlohmann::json::parse(text, nullptr, false);
  }
  object_ = !json_.is_discarded() && json_.is_object();
}

template <typename T>
std::optional<T> JsonBody::refuse() {
  wrong_ = true;
  return std::nullopt;
}

const nlohmann::json* JsonBody::member(std::string_view key, Need need, bool nullIsAbsent) {
  // No need to set wrong_: valid() is already false without an object.
  if (!object_) return nullptr;
  auto it = json_.find(key);
  if (it == json_.end() || (nullIsAbsent && it->is_null())) {
    if (need == Need::required) wrong_ = true;
    return nullptr;
  }
  // Points into json_, which does not change after construction.
  return &*it;
}

std::optional<std::string> JsonBody::text(std::string_view key, Need need) {
  auto* value = member(key, need, true);
  if (!value) return std::nullopt;
  if (!value->is_string()) return refuse<std::string>();
  return value->get<std::string>();
}

std::optional<std::string> JsonBody::nonEmptyText(std::string_view key) {
  auto* value = member(key, Need::optional, false);
  if (!value) return std::nullopt;
  // The type is tested first because get_ref throws on a value that is not a string.
  if (!value->is_string() || value->get_ref<const std::string&>().empty())
    return refuse<std::string>();
  return value->get<std::string>();
}

std::optional<nlohmann::json> JsonBody::textOrNull(std::string_view key) {
  auto* value = member(key, Need::optional, false);
  if (!value) return std::nullopt;
  if (!value->is_string() && !value->is_null()) return refuse<nlohmann::json>();
  return *value;
}

std::optional<long long> JsonBody::integer(std::string_view key, long long min, long long max) {
  auto* value = member(key, Need::optional, false);
  if (!value) return std::nullopt;
  // The parser stores whole numbers from 0 up as unsigned. Comparing before the cast keeps
  // 18446744073709551615 from turning into -1, and a negative max is tested apart because its cast
  // would be huge.
  if (value->is_number_unsigned()) {
    auto n = value->get<unsigned long long>();
    if (max < 0 || n > static_cast<unsigned long long>(max) ||
        (min > 0 && n < static_cast<unsigned long long>(min)))
      return refuse<long long>();
    return static_cast<long long>(n);
  }
  // From parsed text, negative whole numbers get past this; 3.0 is a float and is refused.
  if (!value->is_number_integer()) return refuse<long long>();
  auto n = value->get<long long>();
  if (n < min || n > max) return refuse<long long>();
  return n;
}

std::optional<bool> JsonBody::boolean(std::string_view key) {
  auto* value = member(key, Need::optional, false);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) return refuse<bool>();
  return value->get<bool>();
}

std::optional<std::string> JsonBody::id(std::string_view key, Need need) {
  auto* value = member(key, need, true);
  if (!value) return std::nullopt;
  // 42 and "42" give the same id; -1 and 4.5 are refused below.
  if (value->is_number_unsigned()) return std::to_string(value->get<unsigned long long>());
  if (!value->is_string() || value->get_ref<const std::string&>().empty())
    return refuse<std::string>();
  return value->get<std::string>();
}

}  // namespace devservice
