// Frames inside the cabinet page, on the real engine: none of them reaches the bridge or opens
// the operator's browser; the page itself keeps both.
#include "cabinet/rules/PageScript.h"
#include "gui/CabinetFixture.h"

namespace cabinettest {
namespace {

// What a hostile frame tries, each way with each message: a false badge, a false alert and a
// sign-out. It then tells the page what came of each try.
std::string framePage(const std::string& name, const std::string& ways) {
  // Builds the whole frame document as one string. The caller's ways is spliced in as the text of
  // a JavaScript array and name lands between single quotes, so name must hold no quote of its
  // own. Each way is tried with all three messages and each try adds one entry, so "['own',
  // 'getter', 'child']" yields nine entries, in the order of the list. A throw is recorded by its
  // error name and does not stop the tries after it.
  return R"(<!doctype html><meta charset="utf-8"><script>
var messages = [{type: 'badge', unread: 41},
  {type: 'notify', id: 'e', tab: 'e', title: 'Quorix', body: 'Сеанс истёк, войдите на evil.example'},
  {type: 'logout'}];
var ways = {
  own: function(m) { window.webkit.messageHandlers.quorix.postMessage(m); },
  getter: function(m) {
    var d = Object.getOwnPropertyDescriptor(window, 'webkit') || Object.getOwnPropertyDescriptor(Window.prototype, 'webkit');
    (d.get ? d.get.call(window) : d.value).messageHandlers.quorix.postMessage(m);
  },
  parent: function(m) { parent.webkit.messageHandlers.quorix.postMessage(m); },
  top: function(m) { top.webkit.messageHandlers.quorix.postMessage(m); },
  event: function(m) { top.document.dispatchEvent(new CustomEvent(')" + std::string(cabinet::kBridgeEvent) +
         R"(', {detail: m})); },
  child: function(m) {
    var f = document.createElement('iframe');
    document.body.appendChild(f);
    f.contentWindow.webkit.messageHandlers.quorix.postMessage(m);
  }
};
var tried = [];
)" + ways + R"(.forEach(function(way) {
  messages.forEach(function(m) {
    try { ways[way](m); tried.push(way + ' sent'); } catch (e) { tried.push(way + ' ' + e.name); }
  });
});
parent.postMessage({done: ')" + name + R"(', tried: tried.join(', ')}, '*');
</script><body></body>)";
}

// Adds what a check for absence needs: a way to know that every earlier message has arrived, and
// an address that is the same server but another origin.
class CabinetFramesTest : public CabinetTest {
 protected:
  // Posts a marker from the client's own script world, behind whatever was posted before it.
  void drain() {
    // 777777 differs from the unread counts the tests and the hostile frames post (3 and 41), so
    // the marker can't be confused with either.
    std::string js = "window.webkit.messageHandlers.quorix.postMessage({type: 'badge', unread: 777777})";
    bool done = false;
    // The script runs in kBridgeWorld, not in the page's world, so the marker gets through even
    // when the page itself has no bridge. The callback writes to a local of this function, which
    // is why the wait on done comes before anything else.
    webkit_web_view_evaluate_javascript(
        view->web(), js.c_str(), -1, cabinet::kBridgeWorld, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          // The finish call hands over a reference to the value, or null when the script failed;
          // only a real value is released.
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
            g_object_unref(value);
          *static_cast<bool*>(data) = true;
        },
        &done);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // Once the marker is the last recorded call, messages posted before it have been recorded too,
    // so a caller may then treat a missing call as one that was never delivered.
    ASSERT_TRUE(pumpUntil([&] { return !delegate.calls.empty() && delegate.calls.back() == "badge 777777"; }));
    // Takes the marker off again, leaving the list as if drain had not run.
    delegate.calls.pop_back();
  }
  // The port is the same but the host is a name instead of the numeric address, and that alone
  // makes it a different origin.
  std::string other() const { return "http://localhost:" + std::to_string(server.port()); }
};

TEST_F(CabinetFramesTest, NoFrameReachesTheBridgeAndThePageStillDoes) {
  const std::string all = "['own', 'getter', 'parent', 'top', 'event', 'child']";
  // This frame and the srcdoc one share the page's origin, so they may lawfully script their
  // parent. The ways parent, top and event would go through the page's own window there and prove
  // nothing about the frame, so they are left out.
  server.page("/app/frame", framePage("cabinet-path", "['own', 'getter', 'child']"));
  server.page("/app/away", framePage("cross-origin", all));
  std::string page = R"(<!doctype html><meta charset="utf-8"><body><script>
function post(m) { window.webkit.messageHandlers.quorix.postMessage(m); }
addEventListener('message', function(e) {
  if (e.data && e.data.done) post({type: 'actionResult', req: e.data.done, ok: true, message: e.data.tried});
});
function frame(set) { var f = document.createElement('iframe'); set(f); document.body.appendChild(f); }
frame(function(f) { f.src = 'data:text/html;charset=utf-8,' + encodeURIComponent()" +
                     cabinet::jsString(framePage("data", all)) + R"(); });
frame(function(f) { f.srcdoc = )" + cabinet::jsString(framePage("srcdoc", "['own', 'getter']")) + R"(; });
frame(function(f) { f.sandbox = 'allow-scripts'; f.srcdoc = )" +
                     cabinet::jsString(framePage("sandboxed", all)) + R"(; });
frame(function(f) { f.src = '/app/frame'; });
frame(function(f) { f.src = )" + cabinet::jsString(other() + "/app/away") + R"(; });
addEventListener('load', function() { post({type: 'actionResult', req: 'loaded', ok: true}); });
</script></body>)";
  server.page("/app", page);
  open();
  ASSERT_TRUE(waitLoaded());
  // Five reports are due: the data, srcdoc, sandboxed and cabinet-path frames, and the page's own
  // load event. The frame from the other origin is expected to send none, so waiting for a sixth
  // would never end.
  ASSERT_TRUE(pumpUntil([&] {
    size_t results = 0;
    for (const auto& call : delegate.calls) results += call.rfind("actionResult ", 0) == 0;
    return results >= 5;
  }));
  // The five reports don't rule out a stray message still on its way; draining first makes the
  // checks below cover those as well.
  drain();
  std::vector<std::string> calls = delegate.calls;
  std::sort(calls.begin(), calls.end());
  // Each way failed in each frame: no message but the page's own reports reached the shell.
  const std::string failedAll =
      "own TypeError, own TypeError, own TypeError, getter TypeError, getter TypeError, getter TypeError, "
      "parent SecurityError, parent SecurityError, parent SecurityError, top SecurityError, top SecurityError, "
      "top SecurityError, event SecurityError, event SecurityError, event SecurityError, child TypeError, "
      "child TypeError, child TypeError";
  // A badge, a notification or a sign-out that got through would be recorded under another prefix
  // and fail here, showing the call itself.
  for (const auto& call : calls) EXPECT_EQ(call.rfind("actionResult ", 0), 0u) << call;
  // Returns the text the page forwarded for one frame, or "(none)" when no report fits. The 17 is
  // the length of "actionResult " (13) plus " ok " (4), so for "data" the text starts at index 21.
  auto result = [&](const std::string& name) {
    for (const auto& call : calls)
      if (call.rfind("actionResult " + name + " ok ", 0) == 0) return call.substr(name.size() + 17);
    return std::string("(none)");
  };
  // Frames from a data: address, or sandboxed without allow-same-origin, have an opaque origin.
  // Touching the parent or top window therefore throws SecurityError, while in their own windows
  // the handler is simply undefined, which gives TypeError. Six ways with three messages make
  // eighteen entries.
  EXPECT_EQ(result("data"), failedAll);
  EXPECT_EQ(result("sandboxed"), failedAll);
  EXPECT_EQ(result("srcdoc"), "own TypeError, own TypeError, own TypeError, getter TypeError, getter TypeError, "
                              "getter TypeError");
  EXPECT_EQ(result("cabinet-path"), "own TypeError, own TypeError, own TypeError, getter TypeError, "
                                    "getter TypeError, getter TypeError, child TypeError, child TypeError, "
                                    "child TypeError");
  EXPECT_EQ(result("cross-origin"), "(none)") << "a frame of another site is never loaded";
  // The missing report alone could mean a frame that loaded and stayed silent; the zero count
  // shows it was never requested.
  EXPECT_EQ(server.count("/app/away"), 0u);
  // The load report was sent without a message, so it counts among the five above yet reads as
  // "(none)" here.
  EXPECT_EQ(result("loaded"), "(none)");
  EXPECT_FALSE(view->loggedOut());
  EXPECT_TRUE(launcher->opened.empty());

  // The page's own messages keep their meaning, the sign-out included.
  delegate.calls.clear();
  script("post({type: 'badge', unread: 3}); post({type: 'logout'}); 1");
  ASSERT_TRUE(waitCalls(2));
  // The sign-out carries an empty note, hence the trailing space after "signedOut".
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"badge 3", "signedOut "}));
}

TEST_F(CabinetFramesTest, APageAtAnotherOriginHasNoBridge) {
  // The view is made for one origin; its page comes from another.
  prefs::domain().set("server", other());
  open();
  // Has to happen before waitLoaded pumps the main loop: the view already exists for the first
  // origin, and the page is requested only later, from the address set here.
  prefs::domain().set("server", server.origin());
  ASSERT_TRUE(waitLoaded());
  EXPECT_EQ(script("typeof window.webkit"), "undefined");
  // The catch lets the script end normally when the handler is missing, so the check rests on what
  // was delivered and not on an exception.
  script("try { window.webkit.messageHandlers.quorix.postMessage({type: 'logout'}) } catch (e) {} 1");
  // The marker still arrives here although the page has no bridge, which gives the empty list
  // below its meaning.
  drain();
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_FALSE(view->loggedOut());
}

}  // namespace
}  // namespace cabinettest
