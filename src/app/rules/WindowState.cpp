/*
 * Turns the window's state into a small JSON text and back, and keeps it in the store. Reading
 * never rejects the whole state for one bad field: each falls back or is clamped by itself.
 */
#include "app/rules/WindowState.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "store/Store.h"

namespace {
constexpr const char* kFile = "window.json";
constexpr int kMaxSide = 16384;
// X11 keeps coordinates in 16 bits.
constexpr int kMaxCoordinate = 32767;
}  // namespace

WindowState WindowState::parse(const std::string& text) {
  WindowState state;
  // With exceptions off, malformed text gives a discarded value, which fails the object test and
  // leaves the defaults.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return state;
  auto number = [&](const char* key, int minimum, int maximum) -> std::optional<int> {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return std::nullopt;
    // A width of 500 becomes 900 and one of 20000 becomes 16384, while "500" as a string or 500.5
    // gives the default 1280.
    return static_cast<int>(std::clamp<long long>(it->get<long long>(), minimum, maximum));
  };
  state.width = number("width", kMinWidth, kMaxSide).value_or(kDefaultWidth);
  state.height = number("height", kMinHeight, kMaxSide).value_or(kDefaultHeight);
  if (auto it = json.find("maximized"); it != json.end() && it->is_boolean()) state.maximized = it->get<bool>();
  auto x = number("x", -kMaxCoordinate, kMaxCoordinate);
  auto y = number("y", -kMaxCoordinate, kMaxCoordinate);
  // One coordinate alone places nothing, so both must be readable.
  if (x && y) state.position = Point{*x, *y};
  return state;
}

std::string WindowState::format() const {
  nlohmann::json json{{"width", width}, {"height", height}, {"maximized", maximized}};
  if (position) {
    json["x"] = position->x;
    json["y"] = position->y;
  }
  return json.dump() + "\n";
}

WindowState WindowState::load(store::Store& store) {
  auto text = store.read(kFile);
  return text ? parse(*text) : WindowState{};
}

void WindowState::save(store::Store& store) const { store.save(kFile, format()); }
