// E-mail sign-in: codes, challenges, sessions and sign-out, against a live service.
#include <regex>

#include "ServiceFixture.h"

namespace {

using DevServiceSignIn = ServiceFixture;

TEST_F(DevServiceSignIn, FullPathFromAddressToSignOut) {
  auto asked = post("/api/app/login/email", {{"email", "operator@example.com"}});
  ASSERT_EQ(asked.status, 200) << asked.body;
  EXPECT_EQ(asked.contentType, "application/json; charset=utf-8");
  // The default value turns a missing challenge into a failed match below, not an exception.
  auto challenge = asked.json.value("challenge", "");
  EXPECT_TRUE(std::regex_match(challenge, std::regex("[0-9a-f]{32}"))) << challenge;
  // This is the default wait; the tests that ask twice for one address have to advance the clock
  // by it or set it to zero.
  EXPECT_EQ(asked.json["resend_after"], 30);

  // The mail and the console line carry the same six digits.
  auto box = get("/dev/mailbox?email=operator@example.com");
  ASSERT_EQ(box.status, 200);
  ASSERT_EQ(box.json["mails"].size(), 1u);
  auto mail = box.json["mails"][0];
  auto code = mail.value("code", "");
  EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;
  EXPECT_EQ(mail["to"], "operator@example.com");
  EXPECT_EQ(mail["from"], "noreply@quorix.ru");
  EXPECT_EQ(mail["subject"], "Код для входа в Quorix");
  EXPECT_NE(mail.value("text", "").find(code), std::string::npos);
  EXPECT_EQ(mail["at"], now());
  EXPECT_EQ(latestCode("operator@example.com"), code);
  // The whole list is compared, so a second printed code or one for another address would fail
  // too.
  EXPECT_EQ(printedCodes(),
            (std::vector<std::pair<std::string, std::string>>{{"operator@example.com", code}}));

  auto accepted = submit(challenge, code);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  auto token = accepted.json.value("token", "");
  EXPECT_GE(token.size(), 32u);
  EXPECT_EQ(accepted.json["user"]["email"], "operator@example.com");
  // The full header is compared, so a change to the cookie's path or attributes has to be made
  // here as well.
  EXPECT_EQ(accepted.headers.find("Set-Cookie")->second,
            "quorix_sid=" + token + "; Path=/; HttpOnly");

  EXPECT_EQ(get("/api/me", session(token)).json["email"], "operator@example.com");
  EXPECT_EQ(get("/dev/sessions").json["sessions"], nlohmann::json({"operator@example.com"}));
  // A used code does not sign in twice.
  EXPECT_EQ(submit(challenge, code).detailCode(), "code_expired");

  // The session cookie is found among others.
  auto out = post("/api/auth/logout", nlohmann::json::object(),
                  withCookie("theme=dark; quorix_sid=" + token + "; lang=ru"));
  EXPECT_EQ(out.status, 200) << out.body;
  EXPECT_EQ(out.json, nlohmann::json::object());

  auto me = get("/api/me", session(token));
  EXPECT_EQ(me.status, 401);
  EXPECT_EQ(me.detailCode(), "unauthorized");
  // Signing out is not repeatable: the ended token is refused like an unknown one.
  auto again = post("/api/auth/logout", nlohmann::json::object(), session(token));
  EXPECT_EQ(again.status, 401);
  EXPECT_EQ(again.detailCode(), "unauthorized");
  EXPECT_FALSE(again.detailMessage().empty());
  EXPECT_EQ(get("/dev/sessions").json["sessions"], nlohmann::json::array());
}

TEST_F(DevServiceSignIn, AddressesAreKnownAfterTrimmingAndCaseFolding) {
  auto options = devservice::DevService::Options{};
  // Registered in mixed case on purpose. Case folding must apply to both sides of the comparison,
  // while the reply gives the address as it was registered.
  options.operators.push_back("Boss@Shop.Example");
  start(options);

  struct Case {
    std::string typed;
    int status;
    std::string code;        // detail code on failure
    std::string registered;  // user.email on success
  };
  // Blanks and tabs are trimmed at the ends only, so "operator @example.com" is an unknown address
  // and gets 404. An address of nothing but blanks is empty after trimming and is refused as
  // invalid with 422.
  const Case cases[] = {
      {"operator@example.com", 200, "", "operator@example.com"},
      {"  Demo@Quorix.LOCAL\t", 200, "", "demo@quorix.local"},
      {"boss@shop.example", 200, "", "Boss@Shop.Example"},
      {"nobody@example.com", 404, "not_found", ""},
      {"operator@example.co", 404, "not_found", ""},
      {"operator @example.com", 404, "not_found", ""},
      {"  ", 422, "invalid", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto asked = post("/api/app/login/email", {{"email", c.typed}});
    ASSERT_EQ(asked.status, c.status) << asked.body;
    // A refused address has no challenge to submit, so the case ends with its code and message.
    if (c.status != 200) {
      EXPECT_EQ(asked.detailCode(), c.code);
      EXPECT_FALSE(asked.detailMessage().empty());
      continue;
    }
    auto code = latestCode(c.typed);
    auto accepted = submit(asked.json["challenge"].get<std::string>(), code);
    EXPECT_EQ(accepted.json["user"]["email"], c.registered);
  }
}

TEST_F(DevServiceSignIn, WrongCodesAreCountedAndTheFifthBurnsTheChallenge) {
  auto challenge = requestCode("operator@example.com");
  auto code = latestCode("operator@example.com");
  // The real code can be any six digits, so the wrong one is swapped when it happens to be 000000.
  auto wrong = code == "000000" ? std::string("111111") : std::string("000000");

  auto refused = submit(challenge, wrong);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.detailCode(), "wrong_code");
  EXPECT_EQ(refused.detailMessage(), "Неверный код");
  EXPECT_EQ(submit(challenge, code).status, 200) << "a wrong try leaves the right code working";

  // Moves past the default wait of 30 seconds; a new code would be refused before that.
  advance(30);
  challenge = requestCode("operator@example.com");
  code = latestCode("operator@example.com");
  // The fifth wrong try still answers wrong_code. The challenge is spent after it, so even the
  // right code then gets 410.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(submit(challenge, wrong).detailCode(), "wrong_code") << i;
  auto burnt = submit(challenge, code);
  EXPECT_EQ(burnt.status, 410);
  EXPECT_EQ(burnt.detailCode(), "code_expired");

  // A challenge that was never issued is 400, which keeps it apart from one that has expired or
  // been used up.
  auto unknown = submit("no-such-challenge", code);
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.detailCode(), "invalid_challenge");
}

TEST_F(DevServiceSignIn, CodeExpiresAfterItsLifetime) {
  // The second lifetime shows that the configured value is used and not a fixed one.
  for (double lifetime : {300.0, 45.0}) {
    SCOPED_TRACE(lifetime);
    auto options = devservice::DevService::Options{};
    options.codeLifetime = lifetime;
    options.resendAfter = 0;
    start(options);

    auto challenge = requestCode("operator@example.com");
    // The checks fall one second either side of the limit: 299 and 301 seconds for the first
    // lifetime, 44 and 46 for the second. The exact moment of expiry is left open.
    advance(lifetime - 1);
    EXPECT_EQ(submit(challenge, latestCode("operator@example.com")).status, 200);

    // The new challenge counts from its own request: with a lifetime of 45 it is issued at 44 and
    // tried at 90.
    challenge = requestCode("operator@example.com");
    advance(lifetime + 1);
    auto late = submit(challenge, latestCode("operator@example.com"));
    EXPECT_EQ(late.status, 410);
    EXPECT_EQ(late.detailCode(), "code_expired");
    EXPECT_EQ(late.detailMessage(), "Код устарел — запросите новый");
  }
}

TEST_F(DevServiceSignIn, ResendWaitIsPerAddressAndMayBeZero) {
  // The configured wait is what the reply announces and what the service holds to.
  auto challenge = requestCode("operator@example.com");
  struct Step {
    double after;  // seconds since the first request
    int status;
    std::string message;
  };
  // The time left is rounded up to whole seconds: at 8.5 there are 21.5 left, announced as 22, and
  // at 29.2 the remaining 0.8 becomes 1. At exactly 30 the request is accepted, so the refused
  // ones in between have not restarted the wait.
  const Step steps[] = {
      {0, 429, "Новый код можно запросить через 30 секунд"},
      {8.5, 429, "Новый код можно запросить через 22 секунды"},
      {29.2, 429, "Новый код можно запросить через 1 секунду"},
      {30, 200, ""},
  };
  double at = 0;
  for (auto& s : steps) {
    SCOPED_TRACE(s.after);
    // The steps give times since the first request, but the clock moves by differences: 0, 8.5,
    // 20.7 and 0.8 seconds.
    advance(s.after - at);
    at = s.after;
    // The other spelling must fall under the same wait as the lower-case address that asked first,
    // or changing case would get round it.
    auto r = post("/api/app/login/email", {{"email", "Operator@Example.com"}});
    EXPECT_EQ(r.status, s.status) << r.body;
    if (s.status == 429) {
      EXPECT_EQ(r.detailCode(), "too_many_requests");
      EXPECT_EQ(r.detailMessage(), s.message);
      // demo@ asked first at 0, so it runs on its own wait from then on.
      EXPECT_EQ(post("/api/app/login/email", {{"email", "demo@quorix.local"}}).status,
                s.after == 0 ? 200 : 429);
    }
  }
  // The newer code replaces the older one.
  auto firstCode = get("/dev/mailbox?email=operator@example.com").json["mails"][0]["code"];
  EXPECT_EQ(submit(challenge, firstCode.get<std::string>()).detailCode(), "code_expired");

  auto options = devservice::DevService::Options{};
  options.resendAfter = 0;
  start(options);
  for (int i = 0; i < 3; ++i) {
    auto r = post("/api/app/login/email", {{"email", "operator@example.com"}});
    EXPECT_EQ(r.status, 200) << i;
    EXPECT_EQ(r.json["resend_after"], 0);
  }
  // Three mails, not five: the restarted service does not carry over the two sent to this address
  // before.
  EXPECT_EQ(get("/dev/mailbox?email=operator@example.com").json["mails"].size(), 3u);
}

}  // namespace
