#pragma once
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

// The languages the cabinet's text fields are checked in: the operators write Russian and
// English. The system dictionaries (hunspell-ru, hunspell-en-us) give the words; the page's
// context menu offers the engine's suggestions.
namespace cabinet {

inline constexpr std::array<const char*, 2> kSpellingLanguages = {"ru_RU", "en_US"};

// The languages chosen in the settings, from their stored value ("ru_RU,en_US", in order, no
// repeats; empty: none); anything but a text is no choice (`broken` set), which gives the two
// above.
std::vector<std::string> spellingLanguages(const std::optional<nlohmann::json>& stored, bool& broken);

// The dictionaries take some twenty megabytes of the client's own process: they are loaded
// once a text field of a page first takes the focus, not with the cabinet. A script in the
// bridge world (out of the page's reach) tells this handler so, once per document.
inline constexpr const char* kEditingHandler = "quorixEditing";
inline constexpr const char* kEditingWatchScript = R"((() => {
  const handler = window.webkit && window.webkit.messageHandlers.quorixEditing;
  if (!handler) return;
  const editable = (el) => !!el && (el.isContentEditable || el.localName === 'textarea' ||
    (el.localName === 'input' && !/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/.test(el.type)));
  const focused = (event) => {
    const path = event.composedPath ? event.composedPath() : [];
    if (!editable(path[0] || event.target)) return;
    document.removeEventListener('focusin', focused, true);
    handler.postMessage(true);
  };
  document.addEventListener('focusin', focused, true);
})();)";

}  // namespace cabinet
