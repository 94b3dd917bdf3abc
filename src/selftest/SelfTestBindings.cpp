/*
 * Connects a harness to the shell by filling its hooks with closures that own copies of the bound
 * functions, so the bindings object need not outlive start(). The popup is looked up each time a
 * hook runs, not kept, and a null one makes the hook do nothing or give null.
 */
#include "selftest/SelfTestBindings.h"

#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "selftest/SelfTest.h"
#include "selftest/rules/Commands.h"

std::shared_ptr<SelfTest> SelfTestBindings::start(Gtk::Window& window) const {
  auto webView = this->webView;
  auto harness = SelfTest::create(window, [webView]() -> WebKitWebView* { return webView ? webView() : nullptr; });
  if (!harness) return nullptr;
  auto popup = [get = this->popup]() -> Popup* { return get ? get() : nullptr; };
  auto& actions = harness->actions;
  actions["lock"] = [lock = this->lock] {
    if (lock) lock();
  };
  actions["logout"] = [logout = this->logout] {
    if (logout) logout();
  };
  actions["popup-quick"] = [popup] {
    if (auto* p = popup()) {
      p->model().setQuick(true);
      p->focus();
    }
  };
  // Sent as it is, even when empty: the harness checks the page's answer, not the card's rule.
  actions["popup-send"] = [popup] {
    auto* p = popup();
    if (!p || !p->model().message()) return;
    auto& model = p->model();
    // Set before onReply runs, so a handler that reads the model at once already finds it marked
    // as sending.
    model.setSending(true);
    model.onReply(*model.message(), model.text());
  };
  actions["popup-answer"] = [popup] {
    auto* p = popup();
    if (p && p->model().message()) p->model().onAnswer(*p->model().message());
  };
  harness->state = [badge = this->badge, notified = this->notified, hidden = this->windowHidden,
                    downloads = this->downloads] {
    // With all four functions empty the report is badge=- notified=[] hidden=false, without a
    // downloads part.
    return selftest::stateReport(badge ? badge() : std::nullopt, notified ? notified() : std::vector<std::string>{},
                                 hidden && hidden(), downloads ? downloads() : std::vector<std::string>{});
  };
  harness->setText = [popup](const std::string& text) {
    if (auto* p = popup()) p->model().setText(text);
  };
  harness->extra = [popup]() -> Gtk::Widget* {
    auto* p = popup();
    return p ? p->view() : nullptr;
  };
  return harness;
}
