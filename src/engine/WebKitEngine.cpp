/*
 * Puts the web engine interface on top of WebKitGTK by handing each request to the class that does
 * the work. One engine object serves the whole process; it is built on the first call of the
 * accessor at the end, which also sets up storage for proxy logins before any cabinet can be made
 * through it.
 */
#include "engine/WebKitEngine.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "cabinet/CabinetView.h"
#include "cabinet/DownloadProgress.h"
#include "platform/linux/SecretProxyLogins.h"
#include "service/ProxyLogins.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestBindings.h"

namespace {

class WebKitEngine final : public CabinetEngine {
 public:
  std::unique_ptr<Cabinet> makeCabinet(std::string token, const Platform& platform, bool held) override {
    if (held) return std::make_unique<CabinetView>(std::move(token), platform, CabinetView::Held{});
    return std::make_unique<CabinetView>(std::move(token), platform);
  }

  std::shared_ptr<DownloadProgress> makeDownloadProgress(std::shared_ptr<DownloadsModel> downloads) override {
    return std::make_shared<DownloadProgress>(std::move(downloads));
  }

  // Climbs from the widget through its parents, so a focused child inside a web view still finds
  // it; a null widget gives false at once.
  bool edit(GtkWidget* widget, const char* command) override {
    for (; widget; widget = gtk_widget_get_parent(widget))
      if (WEBKIT_IS_WEB_VIEW(widget)) {
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(widget), command);
        return true;
      }
    return false;
  }

  std::shared_ptr<SelfTest> startSelfTest(const SelfTestBindings& bindings, Gtk::Window& window) override {
    return bindings.start(window);
  }
};

}  // namespace

CabinetEngine& webKitEngine() {
  // The initialiser runs once, even with several threads calling, and a keeper set earlier by the
  // program stays in place.
  static WebKitEngine& engine = [] () -> WebKitEngine& {
    static WebKitEngine made;
    // Remembered proxy logins come with the engine, which the first proxy that asks needs.
    if (!proxylogins::keeper()) proxylogins::setKeeper(std::make_shared<SecretProxyLogins>());
    return made;
  }();
  return engine;
}
