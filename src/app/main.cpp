#include <gdk/gdk.h>
#include <glib-unix.h>
#include <gtkmm/application.h>

#include <iostream>

#include "BuildConfig.h"
#include "app/AppDelegate.h"
#include "app/rules/CommandLine.h"
#include "app/rules/DesktopIdentity.h"
#include "app/rules/DisplayBackend.h"
#include "app/rules/Renderer.h"
#include "app/rules/ShellRules.h"
#include "platform/core/Translation.h"
#include "platform/linux/DesktopPlatform.h"
#include "platform/linux/DesktopWindowSystem.h"
#include "platform/linux/GlProbe.h"
#include "platform/linux/ProcessHeap.h"
#include "platform/linux/X11Window.h"
#include "service/API.h"
#include "store/Prefs.h"
#include "ui/Resources.h"

int main(int argc, char** argv) {
  desktop::keepLargeBuffersOffTheHeap();
  // The operator's language before any text, --help's too.
  i18n::setUp();
  // --version and --help answer without a display.
  auto command = shell::parseCommandLine({argv + 1, argv + argc});
  if (command.action != shell::CommandLine::Action::run)
    return shell::answerCommandLine(command, api::version(), api::build(), std::cout, std::cerr);
  // Decided before GTK opens a display; GDK_BACKEND, when set, overrides it.
  if (auto backends = shell::allowedBackends(g_getenv("GDK_BACKEND"), g_getenv("DISPLAY")))
    gdk_set_allowed_backends(backends->c_str());
  g_set_prgname(shell::kProgramName);
  // GTK hands a launch's token to the running instance (or to the first window) only under the
  // startup notification's name; the other name is not left for the programs the client starts.
  const std::string token = shell::launchToken(g_getenv("DESKTOP_STARTUP_ID"), g_getenv("XDG_ACTIVATION_TOKEN"));
  if (!token.empty()) g_setenv("DESKTOP_STARTUP_ID", token.c_str(), TRUE);
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  // The session bus is reached while GTK opens the display: the single-instance check below
  // then finds the connection made (the bus keeps it for the process).
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
    static GDBusConnection* kept = g_bus_get_finish(result, nullptr);
    (void)kept;
  }, nullptr);
  // One running instance per application id and profile; a second launch presents its window.
  const std::string id = shell::applicationId(buildconfig::kBundleId, prefs::profile());
  auto app = Gtk::Application::create(id, Gio::Application::Flags::DEFAULT_FLAGS);
  // Every profile's: GTK loads the menu bar from there as the application starts.
  app->set_resource_base_path(ui::resources::basePath());
  std::shared_ptr<AppDelegate> delegate;
  app->signal_startup().connect([&] {
    x11::setProgramClass(shell::kWindowClass);
    // The renderer before the first window is realized: Cairo where the GL is the processor's.
    GdkDisplay* display = gdk_display_get_default();
    auto renderer = shell::rendererFor(g_getenv("GSK_RENDERER"), [display]() -> std::optional<shell::GlStrings> {
      auto gl = desktop::probeGl(display);
      if (!gl) return std::nullopt;
      return shell::GlStrings{gl->vendor, gl->renderer};
    });
    if (renderer && display) desktop::useRenderer(display, *renderer);
    WindowSystem::install(std::make_shared<DesktopWindowSystem>());
    // Every profile's alerts point at the one installed entry.
    auto resource = [](const std::string& name) {
      auto bytes = ui::resources::bytes(name);
      gsize size = 0;
      const void* data = bytes ? bytes->get_data(size) : nullptr;
      return data ? std::string(static_cast<const char*>(data), size) : std::string();
    };
    desktop::Identity identity{buildconfig::kBundleId, [resource] { return resource("logo.png"); },
                               [resource](int size, bool attention) {
                                 return resource("status-icon/" + std::to_string(size) +
                                                 (attention ? "-attention" : "") + ".png");
                               }};
    delegate = AppDelegate::create(app, {desktop::makePlatform(app, id, prefs::profile(), identity)});
    delegate->launch();
  });
  app->signal_activate().connect([&] {
    if (delegate) delegate->reopen();
  });
  app->signal_shutdown().connect([&] {
    if (delegate) delegate->saveWindowState();
  });
  // A polite stop (logout, kill) saves the window like a quit does.
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(sig, [](gpointer data) -> gboolean {
      static_cast<Gtk::Application*>(data)->quit();
      return G_SOURCE_CONTINUE;
    }, app.get());
  // Arguments are not handed to GTK.
  int rc = app->run(1, argv);
  delegate.reset();
  return rc;
}
