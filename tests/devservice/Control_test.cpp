// The /dev/ endpoints that tests and a person use to steer the service.
#include "ServiceFixture.h"

namespace {

using DevServiceControl = ServiceFixture;

// Each row plans failures for one path, uses them all up and then expects a normal answer, so no
// plan is left for the next row. The second row leaves out the count and gets 1; the third leaves
// out the status as well and gets 502.
TEST_F(DevServiceControl, PlannedFailuresAnswerAGatewayPageThenRecover) {
  struct Case {
    std::string plan;
    const char* method;
    const char* path;
    int status;
    int times;
  };
  const Case cases[] = {
      {R"({"path":"/api/app/version","status":502,"times":2})", "GET", "/api/app/version", 502, 2},
      {R"({"path":"/api/app/version","status":503})", "GET", "/api/app/version", 503, 1},
      {R"({"path":"/api/app/login/email"})", "POST", "/api/app/login/email", 502, 1},
  };
  const std::string body = R"({"email":"operator@example.com"})";
  for (auto& c : cases) {
    SCOPED_TRACE(c.plan);
    ASSERT_EQ(call("POST", "/dev/fail", c.plan).status, 200);
    for (int i = 0; i < c.times; ++i) {
      auto failed = call(c.method, c.path, body);
      EXPECT_EQ(failed.status, c.status);
      EXPECT_EQ(failed.contentType, "text/html");
      EXPECT_NE(failed.body.find("<html>"), std::string::npos);
      EXPECT_NE(failed.body.find(std::to_string(c.status)), std::string::npos);
      // The failure is an HTML page, as a gateway in front of the service would send, so a client
      // that expects JSON cannot parse it.
      EXPECT_TRUE(failed.json.is_discarded());
    }
    EXPECT_EQ(call(c.method, c.path, body).status, 200);
  }
  // The failed sign-in call never reached the desk: one code, issued by the call after it.
  EXPECT_EQ(get("/dev/mailbox").json["mails"].size(), 1u);

  ASSERT_EQ(call("POST", "/dev/fail", R"({"path":"/api/me","times":3})").status, 200);
  ASSERT_EQ(call("POST", "/dev/fail", R"({"path":"/api/me","times":0})").status, 200);
  // 401 is the service's own answer to a call without a session. A plan still in force would give
  // a gateway page here.
  EXPECT_EQ(get("/api/me").status, 401) << "times 0 cancels the plan";
}

// Makes four calls with known headers and compares the log entry by entry. Cookies are logged by
// name only, which lets a test see what was sent without the token being written down.
TEST_F(DevServiceControl, RequestLogShowsWhatWasSentButNeverTheToken) {
  auto token = signIn("operator@example.com");
  // Signing in made calls of its own; clearing the log leaves just the four below.
  ASSERT_EQ(call("DELETE", "/dev/requests").status, 200);

  get("/api/app/version",
      {{"Origin", "http://127.0.0.1"}, {"User-Agent", "Quorix-Mac/1.0 (Linux 6.1)"}});
  post("/api/auth/logout", nlohmann::json::object(), session(token));
  // The same logout is sent twice. The first ends the session but is logged as live, since it was
  // live when the call came in. The second still carries the cookie, so it has a session that is
  // not live, and gets 401.
  post("/api/auth/logout", nlohmann::json::object(), session(token));
  post("/api/auth/logout", nlohmann::json::object(), withCookie("theme=dark"));
  get("/dev/sessions");  // control calls are not part of the log

  auto log = get("/dev/requests");
  ASSERT_EQ(log.status, 200);
  EXPECT_EQ(log.body.find(token), std::string::npos);
  auto& entries = log.json["requests"];
  ASSERT_EQ(entries.size(), 4u) << log.body;

  struct Expected {
    const char* method;
    const char* path;
    nlohmann::json cookies;
    bool session, live;
    int status;
  };
  const Expected expected[] = {
      {"GET", "/api/app/version", nullptr, false, false, 200},
      {"POST", "/api/auth/logout", {"quorix_sid"}, true, true, 200},
      {"POST", "/api/auth/logout", {"quorix_sid"}, true, false, 401},
      {"POST", "/api/auth/logout", {"theme"}, false, false, 401},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    auto& e = entries[i];
    EXPECT_EQ(e["method"], expected[i].method);
    EXPECT_EQ(e["path"], expected[i].path);
    EXPECT_EQ(e["cookies"], expected[i].cookies);
    EXPECT_EQ(e["session"], expected[i].session);
    EXPECT_EQ(e["session_live"], expected[i].live);
    EXPECT_EQ(e["status"], expected[i].status);
  }
  EXPECT_EQ(entries[0]["origin"], "http://127.0.0.1");
  EXPECT_EQ(entries[0]["user_agent"], "Quorix-Mac/1.0 (Linux 6.1)");
  EXPECT_EQ(entries[0]["content_type"], nullptr);
  EXPECT_EQ(entries[0]["body"], "");
  EXPECT_EQ(entries[1]["content_type"], "application/json");
  EXPECT_EQ(entries[1]["body"], "{}");
  EXPECT_EQ(entries[1]["origin"], nullptr);

  ASSERT_EQ(call("DELETE", "/dev/requests").status, 200);
  // Reading the log and clearing it are control calls, so neither leaves an entry and the list is
  // empty.
  EXPECT_EQ(get("/dev/requests").json["requests"], nlohmann::json::array());
}

// The steps build on each other, so their order matters. A field that is given replaces the old
// value, null removes it, and one left out stays as it was.
TEST_F(DevServiceControl, VersionIsAnnouncedAndChangeable) {
  auto version = [this] { return get("/api/app/version").json; };
  EXPECT_EQ(version(),
            (nlohmann::json{{"mac", "0.1.0"},
                            {"url", "http://127.0.0.1:" + std::to_string(port()) + "/download"}}));

  struct Step {
    nlohmann::json change, reply;
  };
  const Step steps[] = {
      {{{"mac", "2.0.1"}, {"url", "https://example.com/q.dmg"}},
       {{"mac", "2.0.1"}, {"url", "https://example.com/q.dmg"}}},
      {{{"url", nullptr}}, {{"mac", "2.0.1"}}},
      {{{"mac", "3"}}, {{"mac", "3"}}},
      {nlohmann::json::object(), {{"mac", "3"}}},
      {{{"linux_url", "https://example.com/quorix_3_amd64.deb"}},
       {{"mac", "3"}, {"linux_url", "https://example.com/quorix_3_amd64.deb"}}},
      {{{"linux_url", nullptr}}, {{"mac", "3"}}},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.change.dump());
    auto changed = post("/dev/version", s.change);
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.json, s.reply);
    // The change call returns the new state; asking the public endpoint again shows that clients
    // get the same.
    EXPECT_EQ(version(), s.reply);
  }
}

TEST_F(DevServiceControl, RevokeEndsSessionsWhichAreListedWithoutTokens) {
  auto options = devservice::DevService::Options{};
  // One operator signs in twice in a row below, so there must be no wait between codes.
  options.resendAfter = 0;
  start(options);
  auto first = signIn("operator@example.com");
  auto second = signIn("operator@example.com");
  auto demo = signIn("demo@quorix.local");

  auto listed = get("/dev/sessions");
  // One address is listed for each session, not for each operator, so the one who signed in twice
  // appears twice.
  EXPECT_EQ(listed.json["sessions"],
            nlohmann::json({"operator@example.com", "operator@example.com", "demo@quorix.local"}));
  for (auto& token : {first, second, demo}) EXPECT_EQ(listed.body.find(token), std::string::npos);

  // The address is matched without regard to case or outer spaces, and the other operator's
  // sessions stay valid.
  auto revoked = post("/dev/revoke", {{"email", " DEMO@quorix.local"}, {"reason", "elsewhere"}});
  EXPECT_EQ(revoked.json["revoked"], 1);
  EXPECT_EQ(get("/api/me", session(demo)).status, 401);
  EXPECT_EQ(get("/api/me", session(first)).status, 200);

  // An empty body names nobody and ends all remaining sessions. The demo one is already gone,
  // which leaves 2.
  EXPECT_EQ(call("POST", "/dev/revoke", "").json["revoked"], 2);
  EXPECT_EQ(get("/api/me", session(second)).status, 401);
  EXPECT_EQ(get("/dev/sessions").json["sessions"], nlohmann::json::array());
}

// Sends three codes 5 seconds apart on the test clock, which starts at 1000. The mails are stamped
// 1000, 1005 and 1010, so the first operator's list holds 1000 and 1010 and the demo address has
// 1005.
TEST_F(DevServiceControl, MailboxKeepsEveryMailNewestLast) {
  auto options = devservice::DevService::Options{};
  options.resendAfter = 0;
  options.mailFrom = "robot@quorix.local";
  start(options);

  // Asked before any code is requested: an empty mailbox is a 404 with a code, not an empty mail.
  auto none = get("/dev/mailbox/latest?email=operator@example.com");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.detailCode(), "not_found");

  requestCode("operator@example.com");
  advance(5);
  requestCode("demo@quorix.local");
  advance(5);
  requestCode("operator@example.com");

  auto mine = get("/dev/mailbox?email=Operator@Example.com").json["mails"];
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]["at"], 1000);
  EXPECT_EQ(mine[1]["at"], 1010);
  EXPECT_EQ(mine[1]["from"], "robot@quorix.local");
  // The latest mail for an address must be the last in its list, so the older code at 1000 is not
  // the one handed out.
  EXPECT_EQ(latestCode("operator@example.com"), mine[1]["code"].get<std::string>());
  EXPECT_EQ(get("/dev/mailbox").json["mails"].size(), 3u);
  EXPECT_EQ(get("/dev/mailbox?email=demo@quorix.local").json["mails"][0]["at"], 1005);
}

}  // namespace
