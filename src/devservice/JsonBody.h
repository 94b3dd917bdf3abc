#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace devservice {

// A request body read as a JSON object, member by member. Each getter gives the member when
// it is there and right; a required member left out, or any member of the wrong type or out
// of range, makes the whole body invalid, so a route reads what it needs and then asks once.
class JsonBody {
 public:
  enum class Need { optional, required };
  // Whether a body of nothing but white space reads as {} (for routes whose members are all
  // optional) or is refused like any other body that is not an object.
  enum class Empty { refused, object };

  explicit JsonBody(std::string_view text, Empty empty = Empty::refused);

  // An object, and every member read so far was right.
  bool valid() const { return object_ && !wrong_; }

  // Text; null counts as left out.
  std::optional<std::string> text(std::string_view key, Need need = Need::optional);
  // Text that, when the member is there, is not empty (null is not text).
  std::optional<std::string> nonEmptyText(std::string_view key);
  // Text or null, as given, for members where null means something of its own.
  std::optional<nlohmann::json> textOrNull(std::string_view key);
  // A whole number within [min, max] (null is not a number).
  std::optional<long long> integer(std::string_view key, long long min, long long max);
  std::optional<bool> boolean(std::string_view key);
  // An id given as non-empty text or as a whole number ≥ 0, as text; null counts as left out.
  std::optional<std::string> id(std::string_view key, Need need = Need::optional);

 private:
  // The member, or nothing when it is left out (or null, when null counts as left out);
  // a required one left out makes the body invalid.
  const nlohmann::json* member(std::string_view key, Need need, bool nullIsAbsent);
  template <typename T>
  std::optional<T> refuse();

  nlohmann::json json_;
  bool object_ = false;
  bool wrong_ = false;
};

}  // namespace devservice
