#pragma once
#include <functional>
#include <memory>
#include <string>

#include "cabinet/Cabinet.h"
#include "platform/core/Platform.h"

namespace Gtk {
class Window;
}
class DownloadProgress;
class DownloadsModel;
class SelfTest;
struct SelfTestBindings;
typedef struct _GtkWidget GtkWidget;

// What the rest of the client asks of the web engine. Loading the engine's libraries is most
// of what a start costs, so the program keeps them off its first screen: they come with the
// engine module, loaded once that screen is drawn, or earlier by the first call that needs it.
class CabinetEngine {
 public:
  virtual ~CabinetEngine() = default;
  // A cabinet for the token. Held: its engine starts on a blank page with the cookie in, and
  // the service's page loads only on release().
  virtual std::unique_ptr<Cabinet> makeCabinet(std::string token, const Platform& platform, bool held) = 0;
  // Follows the downloads of every cabinet into the window's list.
  virtual std::shared_ptr<DownloadProgress> makeDownloadProgress(std::shared_ptr<DownloadsModel> downloads) = 0;
  // An editing command ("Copy", "Paste", …) for the web view `widget` is in; false when it is
  // in none.
  virtual bool edit(GtkWidget* widget, const char* command) = 0;
  // The self-test harness, which reads the page's script results and pictures.
  virtual std::shared_ptr<SelfTest> startSelfTest(const SelfTestBindings& bindings, Gtk::Window& window) = 0;

  // This process's engine: the one installed, else the module's, loaded now. Null when the
  // module cannot be loaded (the standard error says why, once).
  static CabinetEngine* get();
  // Loads the module on a thread of its own, so the screen keeps taking keys meanwhile (that
  // takes a tenth of a second or more); `done` gets the engine, or null, on the main loop.
  static void load(std::function<void(CabinetEngine*)> done);
  // The engine if it is there already; loads nothing.
  static CabinetEngine* loaded();
  // Programs that link the engine in (the tests) install it instead of loading the module.
  static void install(CabinetEngine* engine);
};
