// Links and new windows of the cabinet page on the real engine: what stays, what goes to the
// default application, and the service's sign-in redirect.
#include "app/rules/ShellRules.h"
#include "cabinet/rules/JsString.h"
#include "gui/CabinetFixture.h"

namespace cabinettest {
namespace {

class CabinetPolicyTest : public CabinetTest {
 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    for (const char* path : {"/app/x", "/app/y", "/apple", "/static/x.html"}) server.page(path, kCabinetPage);
  }
  // Clicks a link; when the script returns, the engine has already asked for its decision.
  void click(const std::string& href, const std::string& target = "") {
    script("go(" + std::string(cabinet::jsString(href)) + ", " + cabinet::jsString(target) + ")");
  }
  bool waitAt(const std::string& path) {
    return pumpUntil([&] {
      const char* uri = webkit_web_view_get_uri(view->web());
      return uri && std::string(uri) == server.origin() + path && server.count(path) > 0 &&
             !webkit_web_view_is_loading(view->web());
    });
  }
  std::string uri() const { return webkit_web_view_get_uri(view->web()); }
};

TEST_F(CabinetPolicyTest, CabinetPathsStayEverythingElseGoesToTheBrowser) {
  open();
  ASSERT_TRUE(waitLoaded());
  click("/app/x");
  ASSERT_TRUE(waitAt("/app/x"));
  click("/apple");
  ASSERT_TRUE(waitAt("/apple"));
  const std::string here = uri();

  const std::string other = "http://localhost:" + std::to_string(server.port());
  const std::vector<std::string> outside = {
      other + "/app/x",                                         // another host
      "http://127.0.0.1:" + std::to_string(server.port() + 1) + "/app/x",  // another port
      server.origin() + "/login/",                              // not the sign-in page
      server.origin() + "/loginx",
      server.origin() + "/help",
      "mailto:op@example.com",
  };
  for (const auto& url : outside) {
    launcher->opened.clear();
    click(url);
    ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); })) << url;
    EXPECT_EQ(launcher->opened, std::vector<std::string>{url});
  }
  click("tel:+70000000000");  // refused, opens nothing
  click("/app/y");
  ASSERT_TRUE(waitAt("/app/y"));
  EXPECT_EQ(launcher->opened, std::vector<std::string>{"mailto:op@example.com"});
  EXPECT_EQ(server.count("/login/") + server.count("/loginx") + server.count("/help"), 0u);
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_FALSE(view->offlineShown()) << "a refused link is no failed load";
}

TEST_F(CabinetPolicyTest, SignInElsewhereSignsOutOnceWithItsNote) {
  open();
  ASSERT_TRUE(waitLoaded());
  click("/login?reason=elsewhere");
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(delegate.calls[0], std::string("signedOut ") + shell::kNoteElsewhere);
  EXPECT_TRUE(view->loggedOut());

  click("/login");
  click("/");
  click("/login/");  // decided after the two before it
  ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); }));
  EXPECT_EQ(delegate.calls.size(), 1u);
  EXPECT_EQ(server.count("/login"), 0u);
  EXPECT_EQ(uri(), server.origin() + "/app");
}

TEST_F(CabinetPolicyTest, TheServiceRootEndsTheSession) {
  open();
  ASSERT_TRUE(waitLoaded());
  click("/?from=service");
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(delegate.calls, std::vector<std::string>{std::string("signedOut ") + shell::kNoteSessionOver});
  // The page's own redirect after a "logout" message signs out only through the message.
  open();
  ASSERT_TRUE(waitLoaded(2));
  delegate.calls.clear();
  script("post({type: 'logout'}); go('/login')");
  click("/login/");
  ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); }));
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"signedOut "});
}

TEST_F(CabinetPolicyTest, NewWindowsBecomeNavigationsOfThisViewOrOfTheBrowser) {
  open();
  ASSERT_TRUE(waitLoaded());
  click("/app/x", "_blank");
  ASSERT_TRUE(waitAt("/app/x"));

  click("/static/x.html", "_blank");
  ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); }));
  EXPECT_EQ(launcher->opened, std::vector<std::string>{server.origin() + "/static/x.html"});
  EXPECT_EQ(uri(), server.origin() + "/app/x");

  launcher->opened.clear();
  const std::string away = "http://localhost:" + std::to_string(server.port()) + "/app/z";
  click(away, "_blank");
  ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); }));
  EXPECT_EQ(launcher->opened, std::vector<std::string>{away});

  // A window the page opens itself follows the same rule, and no second window appears.
  launcher->opened.clear();
  EXPECT_EQ(script("String(window.open('/app/y'))"), "null");
  ASSERT_TRUE(waitAt("/app/y"));
  EXPECT_TRUE(launcher->opened.empty());
  EXPECT_EQ(Gtk::Window::list_toplevels().size(), 1u);
}

TEST_F(CabinetPolicyTest, NothingButTheOperatorOpensTheBrowser) {
  const std::string away = "http://localhost:" + std::to_string(server.port());
  const std::string frame = R"(<!doctype html><script>location.href = )" + cabinet::jsString(away + "/from-data-frame") +
                            R"(; parent.postMessage('moved', '*');</script>)";
  // The page's own script, with no click: a data: frame that moves itself away, a frame of
  // another site, a new window and twenty navigations one after another.
  server.page("/app", R"(<!doctype html><body><a id="link" href="#">link</a><script>
function go(href) { var a = document.getElementById('link'); a.href = href; a.click(); }
var away = )" + cabinet::jsString(away) + R"(;
var f = document.createElement('iframe');
f.src = 'data:text/html,' + encodeURIComponent()" + cabinet::jsString(frame) + R"();
document.body.appendChild(f);
var g = document.createElement('iframe');
g.src = away + '/framed';
document.body.appendChild(g);
window.open(away + '/window');
var n = 0;
function next() {
  if (n == 20) return;
  location.href = away + '/step-' + (n++);
  setTimeout(next, 0);
}
addEventListener('message', function(e) { if (e.data == 'moved') next(); });
</script></body>)");
  open();
  ASSERT_TRUE(waitLoaded());
  ASSERT_TRUE(pumpUntil([&] { return script("String(n)") == "20"; }));
  script("1");  // the last decision has been made
  EXPECT_TRUE(launcher->opened.empty()) << launcher->opened.front();
  EXPECT_TRUE(delegate.calls.empty());
  for (const auto& seen : server.seen()) EXPECT_EQ(seen.path, "/app") << "nothing else was loaded";
  EXPECT_EQ(uri(), server.origin() + "/app");

  // The operator's own click still opens it.
  click(away + "/clicked");
  ASSERT_TRUE(pumpUntil([&] { return !launcher->opened.empty(); }));
  EXPECT_EQ(launcher->opened, std::vector<std::string>{away + "/clicked"});
}

}  // namespace
}  // namespace cabinettest
