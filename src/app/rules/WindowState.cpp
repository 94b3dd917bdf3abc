#include "app/rules/WindowState.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "store/Store.h"

namespace {
constexpr const char* kFile = "window.json";
constexpr int kMaxSide = 16384;
}  // namespace

WindowState WindowState::parse(const std::string& text) {
  WindowState state;
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return state;
  auto side = [&](const char* key, int fallback, int minimum) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return fallback;
    return static_cast<int>(std::clamp<long long>(it->get<long long>(), minimum, kMaxSide));
  };
  state.width = side("width", kDefaultWidth, kMinWidth);
  state.height = side("height", kDefaultHeight, kMinHeight);
  if (auto it = json.find("maximized"); it != json.end() && it->is_boolean()) state.maximized = it->get<bool>();
  return state;
}

std::string WindowState::format() const {
  return nlohmann::json{{"width", width}, {"height", height}, {"maximized", maximized}}.dump() + "\n";
}

WindowState WindowState::load() {
  auto text = store::read(kFile);
  return text ? parse(*text) : WindowState{};
}

void WindowState::save() const { store::save(kFile, format()); }
