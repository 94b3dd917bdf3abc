#pragma once
// The cabinet view on the real engine against a loopback page server, with the shell, the
// launcher and the file manager replaced by recorders.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cabinet/CabinetView.h"
#include "platform/core/DesktopLock.h"
#include "store/Prefs.h"
#include "support/Loopback.h"
#include "support/ManualLoop.h"
#include "support/Pump.h"
#include "support/RecordingFileManager.h"
#include "support/RecordingLauncher.h"

namespace cabinettest {

// Serves fixed replies by path on 127.0.0.1 and records every request; can be stopped and
// started again on the same port.
class PageServer {
 public:
  struct Reply {
    int status = 200;
    std::string body, contentType = "text/html; charset=utf-8";
    loopback::Headers headers;
  };
  struct Seen {
    std::string path, target, cookie, userAgent;
  };

  PageServer() { start(); }
  ~PageServer() { stop(); }

  void reply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  void page(const std::string& path, const std::string& html) { reply(path, Reply{200, html}); }

  void start() {
    if (running_) return;
    // The first start picks a free port; a restart takes the same one again. (A server that
    // never listened keeps its socket, so no throw-away probe is used to find a port.)
    if (!listener_.start(listener_.port() < 0 ? 0 : listener_.port())) {
      if (listener_.port() < 0) return;
      throw std::runtime_error("cannot bind the page port again");
    }
    running_ = true;
  }
  void stop() {
    if (!running_) return;
    listener_.stop();
    running_ = false;
  }

  int port() const { return listener_.port(); }
  std::string origin() const { return listener_.origin(); }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  size_t count(const std::string& path) const {
    size_t n = 0;
    for (const auto& s : seen()) n += s.path == path;
    return n;
  }

 private:
  void answer(const loopback::Request& req, loopback::Response& res) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.path, req.target, req.get_header_value("Cookie"), req.get_header_value("User-Agent")});
    auto it = replies_.find(req.path);
    if (it == replies_.end()) {
      res.status = 404;
      res.set_content("not here", "text/plain");
      return;
    }
    res.status = it->second.status;
    for (const auto& [name, value] : it->second.headers) res.set_header(name, value);
    res.set_content(it->second.body, it->second.contentType);
  }

  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<Seen> seen_;
  // A connection the engine opens ahead and never uses holds stop() for the keep-alive time.
  loopback::Listener listener_{[this](const loopback::Request& req, loopback::Response& res) { answer(req, res); },
                               {{"GET"}, 1, 1}};
  bool running_ = false;
};

// What the view told the shell and the alerts, one line per call.
class RecordingDelegate : public CabinetDelegate, public CabinetAlerts {
 public:
  std::vector<std::string> calls;

  void badge(long long count) override { calls.push_back("badge " + std::to_string(count)); }
  void notify(const std::string& title, const std::string& body, const std::string& route,
              const std::optional<IncomingMessage>& message) override {
    std::string line = "notify " + title + "|" + body + "|" + route + "|";
    if (const auto& m = message)
      line += m->id + "|" + m->tab + "|" + m->visitor + "|" + m->site + "|" + m->body + "|" +
              (m->handoff ? "handoff" : "-");
    else
      line += "(none)";
    calls.push_back(line);
  }
  void actionResult(const std::string& req, bool ok, const std::optional<std::string>& message) override {
    calls.push_back("actionResult " + req + " " + (ok ? "ok" : "failed") + " " + message.value_or("(none)"));
  }
  void cabinetRail(double width) override {
    char text[64];
    std::snprintf(text, sizeof text, "rail %g", width);
    calls.push_back(text);
  }
  void cabinetSignedOut(const std::string& note) override { calls.push_back("signedOut " + note); }
};

// The cabinet page of the tests: posts what it is asked to, echoes the client's calls, and
// reports route changes and the client's resize event back through the bridge.
inline const char* kCabinetPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>cabinet</title></head><body>
<a id="link" href="#">link</a>
<script>
function post(m) { window.webkit.messageHandlers.quorix.postMessage(m); }
function report(req, message) { post({type: 'actionResult', req: req, ok: true, message: String(message)}); }
function go(href, target) {
  var a = document.getElementById('link');
  a.href = href;
  if (target) a.target = target; else a.removeAttribute('target');
  a.click();
}
window.quorixNative = {
  reply: function() { report('reply-args', JSON.stringify(Array.prototype.slice.call(arguments))); },
  answer: function() { report('answer-args', JSON.stringify(Array.prototype.slice.call(arguments))); }
};
addEventListener('hashchange', function() { report('hash', location.hash); });
addEventListener('resize', function(e) { if (!e.isTrusted) report('resize', 'client'); });
</script></body></html>)";

class CabinetTest : public testing::Test {
 protected:
  void SetUp() override {
    // Timers run on a manual clock; the engine's own events still come through GLib.
    loop = ManualLoop::install();
    prefs::domain().set("server", server.origin());
    prefs::domain().remove("zoom");
    server.page("/app", kCabinetPage);
  }
  void TearDown() override {
    view.reset();
    window.reset();
    pumpPending();
  }

  // A view in a shown window, with the recording delegate.
  CabinetView& open(const std::string& token = "tok-1") {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(800, 600);
    view = std::make_unique<CabinetView>(token, platform());
    view->delegate = &delegate;
    view->alerts = alerts;
    window->set_child(*view);
    window->present();
    g_signal_connect(view->web(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED) ++static_cast<CabinetTest*>(self)->finished;
                     }),
                     this);
    return *view;
  }
  // Until the cabinet page has been requested `times` and the engine has finished as often.
  bool waitLoaded(size_t times = 1) {
    return pumpUntil([&] { return server.count("/app") >= times && finished >= times; });
  }
  // Runs script in the page and waits for it to return (what it started is then under way).
  std::string script(const std::string& js) {
    struct Result {
      bool done = false;
      std::string text;
    } result;
    webkit_web_view_evaluate_javascript(
        view->web(), js.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* res, gpointer data) {
          auto* out = static_cast<Result*>(data);
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
          if (value) {
            char* text = jsc_value_to_string(value);
            out->text = text ? text : "";
            g_free(text);
            g_object_unref(value);
          } else {
            out->text = std::string("error: ") + (error ? error->message : "");
            g_clear_error(&error);
          }
          out->done = true;
        },
        &result);
    EXPECT_TRUE(pumpUntil([&] { return result.done; })) << js;
    return result.text;
  }
  bool waitCalls(size_t n) {
    return pumpUntil([&] { return delegate.calls.size() >= n; });
  }

  PageServer server;
  std::shared_ptr<ManualLoop> loop;
  RecordingDelegate delegate;
  // The view holds its alerts weakly; the recorder itself belongs to the fixture.
  std::shared_ptr<CabinetAlerts> alerts{&delegate, [](CabinetAlerts*) {}};
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  std::shared_ptr<RecordingFileManager> files = std::make_shared<RecordingFileManager>();
  std::shared_ptr<DesktopLock> desktopLock;  // none unless a test sets one
  Platform platform() const { return {.urls = launcher, .files = files, .desktopLock = desktopLock}; }
  std::unique_ptr<Gtk::Window> window;
  std::unique_ptr<CabinetView> view;
  size_t finished = 0;  // loads the engine reported finished (failed ones too), all views
};

}  // namespace cabinettest
