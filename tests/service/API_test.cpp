#include "service/API.h"
#include "service/HttpTransport.h"
#include "service/ReplyMapping.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "BuildConfig.h"
#include "support/Loopback.h"
#include "store/Prefs.h"
#include "support/ManualLoop.h"

namespace {

using nlohmann::json;
using loopback::ClosedPort;
using loopback::Server;

// The message expected when an error reply brings no usable text of its own.
std::string generic(int status) {
  return "Ошибка сервера (" + std::to_string(status) + "). Попробуйте ещё раз";
}

// Every case starts with the built-in address and no proxy from the environment.
class ServiceCall : public testing::Test {
 protected:
  // The preference outlives a test, so an address left by the previous one is removed here. A
  // proxy setting could take requests away from the loopback server.
  void SetUp() override {
    loopback::isolateProxySettings();
    prefs::domain().remove("server");
  }
  // The client reads this key afresh for each call, so the new address holds from the next request
  // on.
  static void pointAt(const std::string& origin) { prefs::domain().set("server", origin); }
};

TEST_F(ServiceCall, BaseFollowsTheServerPreferenceAtEveryRead) {
  const std::string builtIn = buildconfig::kBaseUrl;  // scheme and host, no path
  EXPECT_EQ(api::origin(), builtIn);
  EXPECT_EQ(api::base().scheme, "https");
  EXPECT_TRUE(api::base().path.empty());
  struct Case {
    std::string server, origin;
  } cases[] = {
      {"", builtIn},
      {"not a url", builtIn},
      {"https://example.org", "https://example.org"},
      {"https://Example.ORG:8443/x/", "https://example.org:8443"},
      {"http://127.0.0.1:5000", "http://127.0.0.1:5000"},
      {"example.org", "https://"},  // parses, as a relative reference without a host
  };
  for (const auto& c : cases) {
    pointAt(c.server);
    EXPECT_EQ(api::origin(), c.origin) << c.server;
  }
}

TEST_F(ServiceCall, HeadersFollowTokenAndBody) {
  Server server;
  pointAt(server.origin());
  // 1100 * 1024 is 1,126,400 characters. With a body this long curl would add an Expect header by
  // itself and wait for the server's go-ahead; the check for no Expect below needs this case to
  // mean anything.
  const std::string longText(1100 * 1024, 'x');  // over curl's threshold for 100-continue
  // A missing body and an empty object differ: "post without body" sends no bytes and no
  // Content-Type, while "sign out" sends "{}" with one.
  struct Case {
    std::string label, method;
    std::optional<json> body;
    std::optional<std::string> token;
    std::string sentBody;
  } cases[] = {
      {"version", "GET", std::nullopt, std::nullopt, ""},
      {"request a code", "POST", json{{"email", "op@example.com"}}, std::nullopt,
       R"({"email":"op@example.com"})"},
      {"sign out", "POST", json::object(), "tok.EN-_=1", "{}"},
      {"post without body", "POST", std::nullopt, "tok", ""},
      {"long body", "POST", json{{"text", longText}}, std::nullopt, R"({"text":")" + longText + "\"}"},
  };
  for (const auto& c : cases) {
    auto result = api::requestSync("/api/check", c.method, c.body, c.token);
    ASSERT_TRUE(std::holds_alternative<json>(result)) << c.label;
    auto seen = server.seen();
    ASSERT_FALSE(seen.empty());
    // One server serves all the cases, so the request just made is the last one recorded.
    const auto& got = seen.back();
    EXPECT_EQ(got.method, c.method) << c.label;
    EXPECT_EQ(got.target, "/api/check") << c.label;
    EXPECT_EQ(got.header("User-Agent"), api::userAgent()) << c.label;
    EXPECT_EQ(got.header("Origin"), server.origin()) << c.label;
    EXPECT_EQ(got.count("Expect"), 0u) << c.label;
    // Compared inside EXPECT_TRUE so that a failure prints the size and not a million characters.
    EXPECT_TRUE(got.body == c.sentBody) << c.label << ": " << got.body.size() << " bytes";
    if (c.token) {
      EXPECT_EQ(got.count("Cookie"), 1u) << c.label;
      EXPECT_TRUE(got.header("Cookie") == "quorix_sid=" + *c.token) << c.label;  // keeps it out of the log
    } else {
      EXPECT_EQ(got.count("Cookie"), 0u) << c.label;
    }
    if (c.body) {
      EXPECT_EQ(got.count("Content-Type"), 1u) << c.label;
      EXPECT_EQ(got.header("Content-Type"), "application/json") << c.label;
    } else {
      EXPECT_EQ(got.count("Content-Type"), 0u) << c.label;
    }
  }
}

TEST_F(ServiceCall, RepliesMapToResultsOverRealHttp) {
  // Success takes a 2xx status and a JSON object. An empty 204 counts as {}, but a list or an HTML
  // page with status 200 is an unexpected reply. For errors, code and message are used only if
  // `detail` is an object; a list, a string or HTML gives the generic text with the status.
  struct Case {
    std::string path;
    int status;
    std::string body, contentType;
    APIResult expected;
  } cases[] = {
      {"/ok", 200, R"({"latest":"1.5.0"})", "application/json", json{{"latest", "1.5.0"}}},
      {"/empty", 204, "", "", json::object()},
      {"/list", 200, "[1]", "application/json", api::unexpectedReply(200)},
      {"/html-ok", 200, "<html>portal</html>", "text/html", api::unexpectedReply(200)},
      {"/not-found", 404, R"({"detail":{"code":"not_found","message":"Нет такого адреса"}})",
       "application/json", APIError{404, "not_found", "Нет такого адреса"}},
      {"/list-detail", 422, R"({"detail":[{"msg":"x"}]})", "application/json",
       APIError{422, std::nullopt, generic(422)}},
      {"/text-detail", 422, R"({"detail":"bad"})", "application/json",
       APIError{422, std::nullopt, generic(422)}},
      {"/html", 502, "<html><body>Bad Gateway</body></html>", "text/html",
       APIError{502, std::nullopt, generic(502)}},
  };
  // The handler runs on the server's threads and reads `cases` by reference. That works because
  // the table is declared before the server, outlives it and is not changed while it runs.
  Server server([&](const loopback::Request& req, loopback::Response& res) {
    for (const auto& c : cases)
      if (req.path == c.path) {
        res.status = c.status;
        if (!c.body.empty()) res.set_content(c.body, c.contentType.c_str());
      }
  });
  pointAt(server.origin());
  for (const auto& c : cases) {
    auto result = api::requestSync(c.path, "POST", json::object(), std::nullopt);
    // The kind of result is compared first, then its content, so a JSON reply where an error was
    // expected is reported as such.
    EXPECT_EQ(result.index(), c.expected.index()) << c.path;
    if (auto* object = std::get_if<json>(&result)) {
      EXPECT_EQ(*object, std::get<json>(c.expected)) << c.path;
    }
    if (auto* error = std::get_if<APIError>(&result)) {
      EXPECT_EQ(*error, std::get<APIError>(c.expected)) << c.path;
    }
  }
  EXPECT_EQ(server.seen().size(), std::size(cases));  // an error status is never retried
}

TEST_F(ServiceCall, UnreachableServiceIsOfflineNamingTheConfiguredHost) {
  // Nothing listens on this port, so the connection is refused at once and the test needs no
  // timeout.
  ClosedPort closed;
  pointAt(closed.origin());
  const std::string host = "127.0.0.1";

  auto result = api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<APIError>(result));
  const auto& error = std::get<APIError>(result);
  // Status 0 means that no HTTP reply came at all, which sets this apart from an error the server
  // sent.
  EXPECT_EQ(error.status, 0);
  EXPECT_EQ(error.code, "offline");
  EXPECT_EQ(error.message, "Не удаётся связаться с " + host +
                               ". Проверьте интернет; если включён VPN — добавьте " + host +
                               " в исключения (прямое подключение)");
  EXPECT_EQ(error.message, api::offlineMessage());
  // Without a server of its own the client names the built-in host.
  prefs::domain().remove("server");
  EXPECT_EQ(api::offlineMessage(), api::offlineMessage(api::builtInHost()));
}

TEST_F(ServiceCall, RedirectToAnotherOriginIsTheReplyAndCarriesNoCookie) {
  Server other;
  const std::string otherPort = std::to_string(other.port());
  // The path picks the target, so nothing is shared with the server's threads.
  Server server([otherPort](const loopback::Request& req, loopback::Response& res) {
    // The server's own port. With it, /host differs from the origin only in the name and /scheme
    // only in the scheme, while /port leads to the other server.
    const std::string port = std::to_string(req.local_port);
    std::string location;
    if (req.path == "/port") location = "http://127.0.0.1:" + otherPort + "/steal";
    if (req.path == "/host") location = "http://localhost:" + port + "/steal";
    if (req.path == "/scheme") location = "https://127.0.0.1:" + port + "/steal";
    res.status = 302;
    res.set_header("Location", location);
  });
  pointAt(server.origin());
  for (std::string path : {"/port", "/host", "/scheme"}) {
    auto result = api::requestSync(path, "POST", json::object(), "secret-token");
    ASSERT_TRUE(std::holds_alternative<APIError>(result)) << path;
    // The redirect is not followed; the 302 itself becomes the error, with the generic text.
    EXPECT_EQ(std::get<APIError>(result), (APIError{302, std::nullopt, generic(302)})) << path;
  }
  // One request per path. The /host target leads back to this very server, so following it would
  // show up here as a fourth request; the line below does the same for /port.
  EXPECT_EQ(server.seen().size(), 3u);
  EXPECT_TRUE(other.seen().empty());
}

TEST_F(ServiceCall, SameOriginRedirectIsFollowed) {
  // "/old/<status>" redirects with that status, alternately to a relative and an absolute
  // target; both name the same origin.
  Server server([](const loopback::Request& req, loopback::Response& res) {
    if (req.path.starts_with("/old/")) {
      // Skips the five characters of "/old/", leaving the status.
      res.status = std::stoi(req.path.substr(5));
      // Odd statuses get an absolute target and even ones a relative one: 301, 303 and 307 against
      // 302 and 308.
      res.set_header("Location", res.status % 2 ? "http://" + req.get_header_value("Host") + "/new"
                                                : std::string("/new"));
    } else {
      res.set_content(R"({"moved":true})", "application/json");
    }
  });
  pointAt(server.origin());
  // 301, 302 and 303 turn a POST into a GET and drop the body with its Content-Type. 307 and 308
  // repeat the request unchanged. The GET has no body to keep, so its flag is false.
  struct Case {
    int status;
    std::string method;
    bool bodyKept;
  } cases[] = {
      {301, "POST", false}, {302, "POST", false}, {303, "POST", false},
      {307, "POST", true},  {308, "POST", true},  {302, "GET", false},
  };
  for (const auto& c : cases) {
    std::optional<json> body;
    if (c.method == "POST") body = json{{"code", "123456"}};
    auto result = api::requestSync("/old/" + std::to_string(c.status), c.method, body, "tok");
    ASSERT_TRUE(std::holds_alternative<json>(result)) << c.status;
    EXPECT_EQ(std::get<json>(result), (json{{"moved", true}})) << c.status;
    auto seen = server.seen();
    ASSERT_GE(seen.size(), 2u);
    const auto& followed = seen.back();
    EXPECT_EQ(followed.target, "/new") << c.status;
    EXPECT_EQ(followed.method, c.bodyKept ? c.method : std::string("GET")) << c.status;
    EXPECT_EQ(followed.body, c.bodyKept ? R"({"code":"123456"})" : "") << c.status;
    EXPECT_EQ(followed.count("Content-Type"), c.bodyKept ? 1u : 0u) << c.status;
    // Cookie and Origin go along on the second request, since the target is the same origin.
    EXPECT_TRUE(followed.header("Cookie") == "quorix_sid=tok") << c.status;
    EXPECT_EQ(followed.header("Origin"), server.origin()) << c.status;
  }
  // Six cases with two requests each, the original and the followed one, make twelve.
  EXPECT_EQ(server.seen().size(), 2 * std::size(cases));
}

TEST_F(ServiceCall, RedirectLoopEndsAfterFiveHops) {
  Server server([](const loopback::Request&, loopback::Response& res) {
    res.status = 302;
    res.set_header("Location", "/api/loop");
  });
  pointAt(server.origin());
  auto result = api::requestSync("/api/loop", "GET", std::nullopt, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<APIError>(result));
  // When the limit is reached, the last 302 is handed back as the reply, just like a redirect that
  // is not followed.
  EXPECT_EQ(std::get<APIError>(result), (APIError{302, std::nullopt, generic(302)}));
  EXPECT_EQ(server.seen().size(), 6u);  // the first request and five redirects
}

TEST_F(ServiceCall, UnencodableRequestsFailBeforeAnythingIsSent) {
  Server server;
  pointAt(server.origin());
  // The byte 0xFF never occurs in valid UTF-8, so this string cannot be written as JSON.
  auto badBody = api::requestSync("/api/app/login/email", "POST",
                                  json{{"email", std::string("op\xff@example.com")}}, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<EncodeError>(badBody));
  EXPECT_FALSE(std::get<EncodeError>(badBody).what.empty());
  // A line break in the token would end the Cookie header and start another, so the request is
  // refused before it is built.
  auto badToken = api::requestSync("/api/auth/logout", "POST", json::object(), "t\r\nX-Evil: 1");
  EXPECT_TRUE(std::holds_alternative<EncodeError>(badToken));
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(ServiceCall, RequestHandsItsResultToTheMainLoop) {
  // Takes the place of the main loop, so the test decides when posted work runs. It must be
  // installed before the request is made.
  auto loop = ManualLoop::install();
  Server server([](const loopback::Request&, loopback::Response& res) {
    res.set_content(R"({"latest":"2.0.0"})", "application/json");
  });
  pointAt(server.origin());
  std::optional<APIResult> got;
  std::thread::id ranOn;
  // The callback writes to locals of this test, so the test has to wait for it before it returns.
  api::request("/api/app/version", "GET", std::nullopt, std::nullopt, [&](APIResult result) {
    got = std::move(result);
    ranOn = std::this_thread::get_id();
  });
  EXPECT_FALSE(got);  // never inside the call
  // The request finishes elsewhere and posts its result. The callback runs in this wait, on the
  // test's thread, which the id recorded in `ranOn` confirms below.
  ASSERT_TRUE(loop->waitForPost(10));
  ASSERT_TRUE(got);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  ASSERT_TRUE(std::holds_alternative<json>(*got));
  EXPECT_EQ(std::get<json>(*got), (json{{"latest", "2.0.0"}}));
}

// Whether the HTTP library is mapped into this process.
bool curlMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libcurl") != std::string::npos) return true;
  return false;
}

TEST_F(ServiceCall, TheLibraryLetGoWhenIdleOpensAgainForTheNextCall) {
  std::mutex lock;
  std::condition_variable changed;
  bool arrived = false, answer = false;
  Server server([&](const loopback::Request& req, loopback::Response& res) {
    if (req.path == "/slow") {
      std::unique_lock hold(lock);
      arrived = true;
      changed.notify_all();
      changed.wait(hold, [&] { return answer; });
    }
    res.set_content(R"({"latest":"2.0.0"})", "application/json");
  });
  pointAt(server.origin());
  auto answered = [](const APIResult& result) {
    return std::holds_alternative<json>(result) && std::get<json>(result) == json{{"latest", "2.0.0"}};
  };

  EXPECT_TRUE(answered(api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt)));
  EXPECT_TRUE(httptransport::isOpen());
  api::closeWhenIdle();
  EXPECT_FALSE(httptransport::isOpen());
  EXPECT_FALSE(curlMapped());  // its pages are gone, not only its handle
  EXPECT_TRUE(answered(api::requestSync("/api/app/version", "GET", std::nullopt, std::nullopt)));

  // Asked while a call is under way: the call ends as it would, then the library goes.
  std::optional<APIResult> slow;
  std::thread call([&] { slow = api::requestSync("/slow", "GET", std::nullopt, std::nullopt); });
  {
    std::unique_lock hold(lock);
    changed.wait(hold, [&] { return arrived; });
  }
  api::closeWhenIdle();
  EXPECT_TRUE(httptransport::isOpen());
  {
    std::lock_guard hold(lock);
    answer = true;
  }
  changed.notify_all();
  call.join();
  ASSERT_TRUE(slow);
  EXPECT_TRUE(answered(*slow));
  EXPECT_FALSE(httptransport::isOpen());
  EXPECT_EQ(server.seen().size(), 3u);
}

}  // namespace
