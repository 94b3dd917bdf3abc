// The cabinet: its page under /app for each kind of session, the feed the page polls, the
// operator's answers and replies, the page's files, and refusals of broken input.
#include <functional>

#include "ServiceFixture.h"

namespace {

class DevServiceCabinet : public ServiceFixture {
 protected:
  void SetUp() override {
    devservice::DevService::Options options;
    options.operators = {"live@example.com", "moved@example.com", "stale@example.com",
                         "gone@example.com"};
    options.resendAfter = 0;
    start(options);
  }

  // Signs in on the first call and reuses the token afterwards. GoogleTest builds a new fixture
  // object for each test, so a token is never carried into another test.
  std::string operatorToken() {
    if (token_.empty()) token_ = signIn("live@example.com");
    return token_;
  }
  loopback::Headers op() { return session(operatorToken()); }

  // Asks for the entries with a sequence number above `after`, as the page's poll does. With after
  // = 7 the first entry returned would be number 8.
  Reply events(long long after) {
    return get("/api/cabinet/events?after=" + std::to_string(after), op());
  }
  // A missing header gives an empty string, so a comparison fails with a readable message and the
  // end iterator is not dereferenced.
  static std::string location(const Reply& r) {
    auto it = r.headers.find("Location");
    return it == r.headers.end() ? "" : it->second;
  }
  // The number of the newest feed entry, used as the starting point for events(). If the field is
  // missing the result is -1, which the feed refuses with 422.
  long long last() { return get("/api/cabinet/state", op()).json.value("last", -1LL); }

  std::string token_;
};

// All four operators sign in before any session is ended, so each dead token was once valid. Two
// are revoked through the control endpoint with different reasons and one signs out itself; only
// the reason "elsewhere" is passed on to the login address.
TEST_F(DevServiceCabinet, PageAndFeedFollowTheSession) {
  auto live = operatorToken();
  auto moved = signIn("moved@example.com");
  auto stale = signIn("stale@example.com");
  auto gone = signIn("gone@example.com");
  ASSERT_EQ(post("/dev/revoke", {{"email", "moved@example.com"}, {"reason", "elsewhere"}})
                .json["revoked"], 1);
  ASSERT_EQ(post("/dev/revoke", {{"email", "stale@example.com"}, {"reason", "expired"}})
                .json["revoked"], 1);
  ASSERT_EQ(post("/api/auth/logout", nlohmann::json::object(), session(gone)).status, 200);

  struct Case {
    const char* what;
    loopback::Headers headers;
    const char* login;  // nullptr: the session is live and the page is served
  };
  const Case cases[] = {
      {"no cookie", {}, "/login"},
      {"unknown token", session("0123456789abcdef"), "/login"},
      {"other cookies only", withCookie("theme=dark"), "/login"},
      {"live", withCookie("theme=dark; quorix_sid=" + live), nullptr},
      {"signed in elsewhere", session(moved), "/login?reason=elsewhere"},
      {"expired", session(stale), "/login"},
      {"signed out", session(gone), "/login"},
  };
  for (auto& c : cases) {
    // The second path is a deep link into one conversation. It follows the same rule as /app, and
    // the redirect does not carry the requested path along.
    for (const char* path : {"/app", "/app/dialogs/101"}) {
      SCOPED_TRACE(std::string(c.what) + " " + path);
      auto page = get(path, c.headers);
      auto feed = get("/api/cabinet/events?after=0", c.headers);
      // For a dead session the page answers with a redirect, while the feed answers 401 and puts
      // the same address in its JSON, because a script's request would follow a redirect and get
      // the login page instead of the address.
      if (c.login) {
        EXPECT_EQ(page.status, 302);
        EXPECT_EQ(location(page), c.login);
        // The page's poll is told the same place to go.
        EXPECT_EQ(feed.status, 401);
        EXPECT_EQ(feed.detailCode(), "unauthorized");
        EXPECT_EQ(feed.json["login"], c.login);
        continue;
      }
      EXPECT_EQ(page.status, 200);
      EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
      for (const char* piece :
           {"window.webkit", "messageHandlers.quorix", "postMessage(", "window.quorixNative",
            "async answer(id, tab, req)", "async reply(id, tab, text, req)", "type: 'actionResult'",
            "/static/cabinet.js", "/static/cabinet.css", "id=\"rail\"", "live@example.com",
            "href=\"/app/files/report.pdf\"", "href=\"https://example.com/help\"",
            "Написать от посетителя", "Передать диалог", "Завершить сессию (другое устройство)",
            "Следующий ответ — ошибка"})
        EXPECT_NE(page.body.find(piece), std::string::npos) << piece;
      // The live case sends the token in its cookie, so this checks that the service does not
      // write it back into the markup.
      EXPECT_EQ(page.body.find(live), std::string::npos) << "the token never reaches the page";
      EXPECT_EQ(feed.status, 200);
    }
  }

  // Page loads are in the request log with what the engine sent; the poll is not.
  auto log = get("/dev/requests");
  EXPECT_EQ(log.body.find(live), std::string::npos);
  // Seven cases each load /app once, which gives 7. The loads of /app/dialogs/101 are logged under
  // their own path and are not counted, and the polls must not appear at all.
  int pages = 0;
  for (auto& e : log.json["requests"]) {
    EXPECT_NE(e["path"], "/api/cabinet/events");
    if (e["path"] == "/app") ++pages;
  }
  EXPECT_EQ(pages, 7);
}

// Builds one conversation from two messages and a handoff, then reads the three feed entries in
// one request. The second part checks the ends of the feed and how a handoff without a
// conversation number picks one.
TEST_F(DevServiceCabinet, VisitorMessagesAndHandoffsReachTheFeedInOrder) {
  auto state = get("/api/cabinet/state", op());
  ASSERT_EQ(state.status, 200);
  EXPECT_EQ(state.json["operator"], "live@example.com");
  EXPECT_EQ(state.json["unread"], 0) << "the demo conversations start read";
  EXPECT_EQ(state.json["inbox"], 0);
  EXPECT_EQ(state.json["dialogs"].size(), 3u);
  // The demo conversations may already have used some sequence numbers, so later checks count from
  // this value and not from zero.
  long long start = state.json["last"];

  auto first = post("/dev/visitor/message",
                    {{"visitor", "Анна"}, {"site", "shop.example.com"}, {"text", "  Есть доставка?\n"}});
  ASSERT_EQ(first.status, 200) << first.body;
  std::string id = first.json["dialog"];
  EXPECT_EQ(first.json["tab"], "queue");
  auto second = post("/dev/visitor/message", {{"dialog", id}, {"text", "Алло"}});
  EXPECT_EQ(second.json["dialog"], id);
  // Moves the service's clock, not real time. The handoff is stamped 30 seconds after the second
  // message, and the difference is checked exactly below.
  advance(30);
  auto handed = post("/dev/visitor/handoff", {{"dialog", id}, {"from", "Ольга"}, {"note", "VIP"}});
  EXPECT_EQ(handed.json["dialog"], id);
  EXPECT_EQ(handed.json["tab"], "mine");

  auto feed = events(start);
  ASSERT_EQ(feed.status, 200);
  auto& list = feed.json["events"];
  ASSERT_EQ(list.size(), 3u) << feed.body;
  struct Expected {
    const char* kind;
    const char* tab;
    const char* from;
    const char* text;
    int unread, inbox;
  };
  // The last two numbers are the totals at the time of each entry, not at the time of the poll:
  // the first still says 1 unread although three entries exist by then. The handoff's system line
  // also counts as unread, giving 3. Inbox counts waiting conversations, so two messages in one
  // give 1, and moving it to "mine" gives 0.
  const Expected expected[] = {
      {"message", "queue", "visitor", "Есть доставка?", 1, 1},
      {"message", "queue", "visitor", "Алло", 2, 1},
      {"handoff", "mine", "system", "Диалог передан вам: Ольга — «VIP»", 3, 0},
  };
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    auto& e = list[i];
    // Numbers have no gaps. With start = 10 the three entries are 11, 12 and 13.
    EXPECT_EQ(e["seq"], start + static_cast<long long>(i) + 1);
    EXPECT_EQ(e["kind"], expected[i].kind);
    EXPECT_EQ(e["dialog"]["id"], id);
    EXPECT_EQ(e["dialog"]["tab"], expected[i].tab);
    EXPECT_EQ(e["dialog"]["visitor"], "Анна");
    EXPECT_EQ(e["dialog"]["site"], "shop.example.com");
    EXPECT_EQ(e["message"]["from"], expected[i].from);
    EXPECT_EQ(e["message"]["text"], expected[i].text);
    EXPECT_EQ(e["unread"], expected[i].unread);
    EXPECT_EQ(e["inbox"], expected[i].inbox);
  }
  EXPECT_EQ(list[2]["dialog"]["handoff"], true);
  EXPECT_EQ(list[2]["note"], "VIP");
  // The entry's own message is the system line about the transfer, so the visitor's latest words
  // travel in a separate field.
  EXPECT_EQ(list[2]["visitor_text"], "Алло");
  EXPECT_EQ(list[2]["message"]["at"], now());
  EXPECT_EQ(list[2]["message"]["at"].get<double>() - list[1]["message"]["at"].get<double>(), 30);

  // Read up to the end: nothing new. Beyond the end (a restarted service): start over.
  long long end = feed.json["last"];
  EXPECT_EQ(events(end).json["events"], nlohmann::json::array());
  EXPECT_FALSE(events(end).json.contains("reset"));
  // A position past the end can only come from a feed that no longer exists. The reset flag tells
  // the page so, where an empty list would look like no news.
  EXPECT_EQ(events(end + 5).json["reset"], true);

  // A handoff naming no conversation takes the newest waiting one, else starts one.
  auto older = post("/dev/visitor/message", {{"text", "Первый"}}).json["dialog"];
  // Gives the two conversations different times, so that "newest" has one clear answer.
  advance(1);
  auto newer = post("/dev/visitor/message", {{"text", "Второй"}}).json["dialog"];
  EXPECT_NE(older, newer);
  // Each handoff takes its conversation out of the queue. The first call gets the newer one, the
  // second the older one, and the third finds nobody waiting. The conversation from the first part
  // is already in "mine" and is not a candidate.
  EXPECT_EQ(call("POST", "/dev/visitor/handoff", "").json["dialog"], newer);
  EXPECT_EQ(call("POST", "/dev/visitor/handoff", "").json["dialog"], older);
  auto fresh = call("POST", "/dev/visitor/handoff", "");
  ASSERT_EQ(fresh.status, 200);
  EXPECT_NE(fresh.json["dialog"], older);
  EXPECT_NE(fresh.json["dialog"], newer);
  auto tail = events(end).json["events"];
  // Two visitor messages and three handoffs make five. The conversation started by the last
  // handoff adds just that one entry, yet still carries some visitor text.
  ASSERT_EQ(tail.size(), 5u);
  EXPECT_EQ(tail[4]["kind"], "handoff");
  EXPECT_FALSE(tail[4]["visitor_text"].get<std::string>().empty());
  EXPECT_EQ(tail[4]["inbox"], 0);
}

// Follows one conversation from the queue through the operator's answer, two failed replies and
// two delivered ones. The control lists, the feed and the thread must then agree on what happened.
TEST_F(DevServiceCabinet, AnswersAndRepliesAreRecordedAndFailAsPlanned) {
  std::string id = post("/dev/visitor/message", {{"text", "Помогите"}}).json["dialog"];
  // Taken after the visitor's message, so that the feed read later starts with the operator's
  // answer.
  long long start = last();

  // The tab in the request is where the operator took the conversation from, and it is recorded as
  // sent. The answer shows the result: the conversation is now in "mine" and counts as read.
  auto taken = post("/api/cabinet/answer", {{"dialog", id}, {"tab", "queue"}}, op());
  ASSERT_EQ(taken.status, 200) << taken.body;
  EXPECT_EQ(taken.json["dialog"]["tab"], "mine");
  EXPECT_EQ(taken.json["dialog"]["unread"], 0);
  auto answers = get("/dev/answers").json["answers"];
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["dialog"], id);
  EXPECT_EQ(answers[0]["tab"], "queue");
  EXPECT_EQ(answers[0]["operator"], "live@example.com");

  auto reply = [&](const nlohmann::json& body) { return post("/api/cabinet/reply", body, op()); };
  // The plan covers the next two replies that would otherwise be delivered. The three refused
  // calls below come first, and the loop must still see both failures.
  ASSERT_EQ(post("/dev/replies/fail", {{"times", 2}, {"message", "Посетитель ушёл"}}).status, 200);
  // Refused input does not use up a planned failure.
  EXPECT_EQ(reply({{"dialog", id}, {"text", "   "}}).status, 422);
  EXPECT_EQ(reply({{"dialog", "999999"}, {"text", "Здравствуйте"}}).status, 404);
  EXPECT_EQ(post("/api/cabinet/reply", {{"dialog", id}, {"text", "Здравствуйте"}}).status, 401);
  for (int i = 0; i < 2; ++i) {
    auto failed = reply({{"dialog", id}, {"tab", "mine"}, {"text", "Здравствуйте"}});
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.detailCode(), "reply_failed");
    EXPECT_EQ(failed.detailMessage(), "Посетитель ушёл");
  }
  // The conversation number is sent as a JSON number here and as a string elsewhere; both are
  // accepted. The record below has the string form and the text without its outer spaces.
  auto sent = reply({{"dialog", std::stoll(id)}, {"tab", "mine"}, {"text", " Здравствуйте! "}});
  ASSERT_EQ(sent.status, 200) << sent.body;

  // A plan with the defaults, then cancelled.
  auto planned = post("/dev/replies/fail", nlohmann::json::object());
  EXPECT_EQ(planned.json, (nlohmann::json{{"times", 1},
                                          {"status", 500},
                                          {"message", "Не удалось доставить ответ посетителю"}}));
  // Zero times cancels the plan made just above. If it were still in force, the next reply would
  // answer 500.
  ASSERT_EQ(post("/dev/replies/fail", {{"times", 0}}).status, 200);
  EXPECT_EQ(reply({{"dialog", id}, {"text", "Ещё"}}).status, 200);

  auto replies = get("/dev/replies").json["replies"];
  ASSERT_EQ(replies.size(), 2u) << "only delivered replies are recorded";
  EXPECT_EQ(replies[0]["dialog"], id);
  EXPECT_EQ(replies[0]["tab"], "mine");
  EXPECT_EQ(replies[0]["text"], "Здравствуйте!");
  EXPECT_EQ(replies[0]["operator"], "live@example.com");
  EXPECT_EQ(replies[1]["text"], "Ещё");

  // The page sees the take and the delivered replies, and the conversation has them.
  auto feed = events(start).json["events"];
  // One answer and two delivered replies. The two failed attempts and the refused ones leave
  // nothing in the feed.
  ASSERT_EQ(feed.size(), 3u);
  EXPECT_EQ(feed[0]["kind"], "answer");
  EXPECT_EQ(feed[1]["kind"], "reply");
  EXPECT_EQ(feed[1]["message"]["from"], "operator");
  EXPECT_EQ(feed[1]["message"]["text"], "Здравствуйте!");
  auto thread = get("/api/cabinet/dialogs/" + id, op());
  ASSERT_EQ(thread.status, 200);
  auto& messages = thread.json["dialog"]["messages"];
  // The visitor's message, the system line added when the operator took the conversation, and the
  // two replies.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0]["text"], "Помогите");
  EXPECT_EQ(messages[1]["from"], "system");
  EXPECT_EQ(messages[3]["text"], "Ещё");

  // Read marks: a visitor's message is unread until the operator has seen it.
  post("/dev/visitor/message", {{"dialog", id}, {"text", "Спасибо"}});
  EXPECT_EQ(get("/api/cabinet/state", op()).json["unread"], 1);
  EXPECT_EQ(post("/api/cabinet/read", {{"dialog", id}}, op()).json["dialog"]["unread"], 0);
  EXPECT_EQ(get("/api/cabinet/state", op()).json["unread"], 0);
}

// Walks through the service's files and pages in one table. Files under /static and the login and
// download pages are asked for without a session, those under /app/files with one, and only found
// cabinet files are sent as attachments.
TEST_F(DevServiceCabinet, StaticFilesPagesAndDownloads) {
  // Puts a.txt in place for its row in the table; the same call returns the address it is served
  // from.
  ASSERT_EQ(post("/dev/files", {{"name", "a.txt"}, {"text", "привет"}}).json["url"],
            "/app/files/a.txt");
  struct Case {
    const char* path;
    bool signedIn;
    int status;
    const char* type;
    const char* disposition;  // nullptr: none expected
    const char* piece;        // in the body
  };
  const Case cases[] = {
      {"/static/cabinet.css", false, 200, "text/css; charset=utf-8", nullptr, ".rail {"},
      {"/static/cabinet.js", false, 200, "text/javascript; charset=utf-8", nullptr, "quorixBridge"},
      {"/static/login.js", false, 200, "text/javascript; charset=utf-8", nullptr, "/api/app/login/code"},
      {"/static/logo.svg", false, 200, "image/svg+xml", nullptr, "<svg xmlns="},
      {"/static/missing.js", false, 404, "application/json; charset=utf-8", nullptr, "not_found"},
      {"/app/files/report.pdf", true, 200, "application/pdf", "attachment; filename=\"report.pdf\"", "%PDF-1.4"},
      {"/app/files/visitors.csv", true, 200, "text/csv; charset=utf-8", "attachment; filename=\"visitors.csv\"", "Алина"},
      {"/app/files/a.txt", true, 200, "text/plain; charset=utf-8", "attachment; filename=\"a.txt\"", "привет"},
      {"/app/files/none.txt", true, 404, "application/json; charset=utf-8", nullptr, "not_found"},
      {"/login", false, 200, "text/html; charset=utf-8", nullptr, "Сессия закончилась"},
      {"/login?reason=elsewhere", false, 200, "text/html; charset=utf-8", nullptr, "на другом устройстве"},
      {"/download", false, 200, "text/html; charset=utf-8", nullptr, "Quorix для Linux 0.1.0"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = get(c.path, c.signedIn ? op() : loopback::Headers{});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.contentType, c.type);
    // Looked up once for both branches: the header must match exactly when it is expected, and
    // must be absent otherwise, including on the 404 answers.
    auto disposition = r.headers.find("Content-Disposition");
    if (c.disposition) {
      ASSERT_NE(disposition, r.headers.end());
      EXPECT_EQ(disposition->second, c.disposition);
    } else {
      EXPECT_EQ(disposition, r.headers.end());
    }
    EXPECT_NE(r.body.find(c.piece), std::string::npos) << r.body.substr(0, 200);
  }

  // The report is a PDF whose cross-reference table is where the trailer says.
  auto pdf = get("/app/files/report.pdf", op()).body;
  // A PDF names the position of its cross-reference table near its end, so the last mark is the
  // one that counts.
  auto mark = pdf.rfind("startxref\n");
  ASSERT_NE(mark, std::string::npos);
  // "startxref" and its newline are 10 characters, so the number begins at mark + 10. stoul stops
  // at the first character that is not a digit. The offset is in bytes, as are the positions in
  // std::string.
  auto offset = std::stoul(pdf.substr(mark + 10));
  EXPECT_EQ(pdf.substr(offset, 5), "xref\n");

  // Cabinet files need the session like the page; the site root leads to the cabinet.
  auto away = get("/app/files/report.pdf");
  EXPECT_EQ(away.status, 302);
  EXPECT_EQ(location(away), "/login");
  EXPECT_EQ(location(get("/")), "/app");
}

// Sends wrong types, missing fields, unknown numbers and over-long text, and expects each to be
// refused with JSON that holds a message. The end of the test checks the limit on conversations.
TEST_F(DevServiceCabinet, BrokenInputGetsJsonRefusals) {
  // A real conversation, so that the rows which use it are refused for their text and not for an
  // unknown number.
  std::string id = post("/dev/visitor/message", {{"text", "Здравствуйте"}}).json["dialog"];
  auto sid = "quorix_sid=" + operatorToken();
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    bool signedIn;
    int status;
  };
  // One character over each limit, the shortest input that must be refused. A plain ASCII letter
  // keeps the byte count and the character count equal.
  const std::string longText(devservice::Cabinet::kTextLimit + 1, 'a');
  const std::string longName(devservice::Cabinet::kNameLimit + 1, 'a');
  // The value 99999999999999999999 does not fit in 64 bits, so the feed has to refuse it and not
  // wrap or cut it. The last row sends garbage without a session and expects 401: the session is
  // checked before the body is looked at.
  const Case cases[] = {
      {"POST", "/dev/visitor/message", "", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":5}", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":\" \\n \"}", false, 422},
      {"POST", "/dev/visitor/message", "{\"visitor\":\"Анна\"}", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":\"" + longText + "\"}", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":\"a\",\"visitor\":\"" + longName + "\"}", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":\"a\",\"visitor\":[\"x\"]}", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":\"a\",\"dialog\":-1}", false, 422},
      {"POST", "/dev/visitor/message", "{\"text\":\"a\",\"dialog\":\"404404\"}", false, 404},
      {"POST", "/dev/visitor/handoff", "[]", false, 422},
      {"POST", "/dev/visitor/handoff", "{\"dialog\":{}}", false, 422},
      {"POST", "/dev/visitor/handoff", "{\"dialog\":\"404404\"}", false, 404},
      {"POST", "/dev/replies/fail", "{\"times\":\"2\"}", false, 422},
      {"POST", "/dev/replies/fail", "{\"status\":200}", false, 422},
      {"POST", "/dev/replies/fail", "{\"message\":7}", false, 422},
      {"POST", "/dev/files", "{\"name\":\"../x\",\"text\":\"\"}", false, 422},
      {"POST", "/dev/files", "{\"name\":\".profile\",\"text\":\"\"}", false, 422},
      {"POST", "/dev/files", "{\"name\":\"отчёт.txt\",\"text\":\"\"}", false, 422},
      {"POST", "/dev/files", "{\"name\":\"a.txt\"}", false, 422},
      {"GET", "/api/cabinet/events?after=abc", "", true, 422},
      {"GET", "/api/cabinet/events?after=-1", "", true, 422},
      {"GET", "/api/cabinet/events?after=99999999999999999999", "", true, 422},
      {"GET", "/api/cabinet/dialogs/404404", "", true, 404},
      {"POST", "/api/cabinet/reply", "garbage", true, 422},
      {"POST", "/api/cabinet/reply", "{\"dialog\":{},\"text\":\"a\"}", true, 422},
      {"POST", "/api/cabinet/reply", "{\"dialog\":\"" + id + "\",\"text\":1}", true, 422},
      {"POST", "/api/cabinet/reply", "{\"dialog\":\"" + id + "\",\"text\":\"" + longText + "\"}", true, 422},
      {"POST", "/api/cabinet/answer", "{\"tab\":\"queue\"}", true, 422},
      {"POST", "/api/cabinet/answer", "{\"dialog\":\"404404\"}", true, 404},
      {"POST", "/api/cabinet/read", "{\"dialog\":null}", true, 422},
      {"POST", "/api/cabinet/read", "garbage", false, 401},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 60));
    loopback::Client client("127.0.0.1", port());
    loopback::Headers headers;
    if (c.signedIn) headers.emplace("Cookie", sid);
    // The method is made a std::string so that its text is compared; comparing two const char*
    // would compare addresses.
    auto r = std::string(c.method) == "GET" ? client.Get(c.path, headers)
                                            : client.Post(c.path, headers, c.body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
    // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
    // next check for this row and does not throw.
    auto json = nlohmann::json::parse(r->body, nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_FALSE(json["detail"].value("message", "").empty());
  }
  // Three demo conversations and the one made at the top make four. A refused row that still
  // created something would raise the number.
  EXPECT_EQ(get("/api/cabinet/state", op()).json["dialogs"].size(), 4u) << "nothing was added";

  // The desk holds a bounded number of conversations and says so when full.
  for (size_t n = 4; n < devservice::Cabinet::kDialogLimit; ++n)
    ASSERT_EQ(post("/dev/visitor/message", {{"text", "x"}}).status, 200);
  auto full = post("/dev/visitor/message", {{"text", "x"}});
  EXPECT_EQ(full.status, 429);
  EXPECT_EQ(full.detailCode(), "too_many");
  // The limit is on conversations, not messages, so a visitor already at the desk can go on
  // writing.
  EXPECT_EQ(post("/dev/visitor/message", {{"dialog", id}, {"text", "ещё можно"}}).status, 200);
}

}  // namespace

namespace {

// The benchmark's stamp: when an entry first went out to the page's poll.
TEST_F(DevServiceCabinet, AnEntryIsStampedWhenThePollFirstCarriesIt) {
  // Follows one entry by its sequence number: no stamp before a poll, a stamp after the first poll
  // that carries it, and the same stamp after the second.
  long long seq = post("/dev/visitor/message", {{"text", "Здравствуйте"}}).json["seq"];
  EXPECT_TRUE(get("/dev/served?seq=" + std::to_string(seq)).json["at"].is_null());
  // Asking for what comes after seq - 1 makes this entry the first one returned. Asking after seq
  // would skip it and leave it without a stamp.
  ASSERT_EQ(events(seq - 1).status, 200);
  auto first = get("/dev/served?seq=" + std::to_string(seq)).json["at"];
  ASSERT_TRUE(first.is_number());
  events(seq - 1);
  EXPECT_EQ(get("/dev/served?seq=" + std::to_string(seq)).json["at"], first) << "the first answer only";
  EXPECT_EQ(get("/dev/served?seq=abc").status, 422);
}

}  // namespace
