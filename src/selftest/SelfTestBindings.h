#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Window;
}
class Popup;
class SelfTest;
typedef struct _WebKitWebView WebKitWebView;

// What the self-test harness drives and reports, handed in by the shell: its actions "lock",
// "logout" and the popup's ("popup-quick", "popup-send", "popup-answer", "popup-text:"), the
// state report and the popup's picture. An empty function counts as nothing there.
struct SelfTestBindings {
  std::function<WebKitWebView*()> webView;  // the cabinet's page while it is on screen unlocked
  std::function<void()> lock;
  std::function<void()> logout;
  std::function<Popup*()> popup;
  std::function<std::optional<std::string>()> badge;
  std::function<std::vector<std::string>()> notified;
  std::function<bool()> windowHidden;
  std::function<std::vector<std::string>()> downloads;  // the window's list, one line per entry

  // The harness over `window` (which must outlive it) with these bindings; nothing when the
  // preference "debugDir" is not set.
  std::shared_ptr<SelfTest> start(Gtk::Window& window) const;
};
