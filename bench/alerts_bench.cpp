// How long an alert takes: the chime's synthesis, and a "notify" posted by a real page until
// the popup is on screen (median of many). Needs a display:
//   xvfb-run -a build/bench/quorix_bench_alerts
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <stdlib.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "alerts/Popup.h"
#include "alerts/rules/ChimeWav.h"
#include "app/AppDelegate.h"
#include "cabinet/CabinetView.h"
#include "BenchHome.h"
#include "BuildConfig.h"
#include "platform/linux/DesktopPlatform.h"
#include "platform/linux/DesktopWindowSystem.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/Loopback.h"
#include "support/SignedIn.h"

namespace {

// The cost of one full synthesis per iteration. DoNotOptimize keeps the compiler from dropping a
// call whose result nobody uses.
void ChimeWav(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(chime::wav());
}
BENCHMARK(ChimeWav)->Unit(benchmark::kMillisecond);

// Runs the default main context until done() holds or the time is up. The condition is tested
// before the deadline, so one that already holds returns true without dispatching anything.
bool pumpUntil(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // FALSE makes the call return at once when nothing is pending. The loop therefore spins rather
    // than sleeps: the deadline is noticed even with no events, and no sleep adds to the measured
    // time.
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// The page posts "notify"; the clock stops when the popup panel is mapped.
void notifyToPopup(int rounds) {
  loopback::Listener page(
      [](const loopback::Request& req, loopback::Response& res) {
        if (req.path != "/app") {
          res.status = 404;
          return;
        }
        res.set_content("<html><body>cabinet</body></html>", "text/html");
      },
      {{"GET"}});
  page.start();
  int port = page.port();

  // The address and the sign-in are stored before the shell is created. The port is known only
  // once the listener has started.
  prefs::domain().set("server", "http://127.0.0.1:" + std::to_string(port));
  SignedIn{.token = "bench"}.save();
  AppDelegate::Collaborators collaborators{desktop::makePlatform(nullptr, buildconfig::kBundleId, std::nullopt)};
  collaborators.platform.notifier.reset();
  collaborators.platform.badge.reset();
  collaborators.foreground = [] { return alerts::Foreground{}; };  // nobody looking
  auto shell = AppDelegate::create(nullptr, std::move(collaborators));
  shell->launch();
  shell->startCabinet();
  WebKitWebView* web = shell->cabinet()->web();
  // A view that has not begun loading also reports that it is not loading, hence the URI test as
  // well. With a null view the wait runs its full 30 seconds and then gives up.
  if (!pumpUntil([&] { return web && !webkit_web_view_is_loading(web) && webkit_web_view_get_uri(web); }, 30)) {
    std::fprintf(stderr, "the page did not load\n");
    return;
  }
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    // The popup of the round before has to go first, or the wait after the post would succeed at
    // once on the old panel. In the first round there may be no panel yet, which counts as hidden.
    shell->popup().hide();
    pumpUntil([&] { return !shell->popup().panel() || !shell->popup().panel()->get_mapped(); }, 5);
    std::string script = "window.webkit.messageHandlers.quorix.postMessage({type: 'notify', id: 'm" +
                         std::to_string(i) + "', tab: 't', visitor: 'Анна', site: 's', body: 'Здравствуйте'})";
    // Started after the script text is built, so a sample covers running the script in the page,
    // the message back to the client and the mapping of the panel.
    auto start = std::chrono::steady_clock::now();
    webkit_web_view_evaluate_javascript(web, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A round whose popup does not appear within 5 seconds leaves no sample, so the count printed
    // at the end can be lower than the rounds asked for.
    if (!pumpUntil([&] { return shell->popup().panel() && shell->popup().panel()->get_mapped(); }, 5)) continue;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  // front() and back() need at least one sample. The median is the element at size / 2: with 200
  // samples that is index 100, the upper of the two middle ones.
  if (!ms.empty())
    std::printf("notify to popup on screen: median %.2f ms, fastest %.2f ms, slowest %.2f ms (%zu rounds)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
  // The shell goes before the page's server, so the web view is never left with a server that has
  // stopped.
  shell.reset();
  page.stop();
}

}  // namespace

int main(int argc, char** argv) {
  // Built before anything reads the environment, and destroyed when main returns, after both the
  // benchmarks and the popup rounds.
  BenchHome home;
  if (!home.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // gtk_init_check returns false where gtk_init would end the program, so the chime figures are
  // still printed without a display, and the exit status stays 0.
  if (gtk_init_check()) {
    Gtk::init_gtkmm_internals();
    WindowSystem::install(std::make_shared<DesktopWindowSystem>());
    notifyToPopup(200);
  } else {
    std::fprintf(stderr, "no display: the popup figure needs one\n");
  }
  return 0;
}
