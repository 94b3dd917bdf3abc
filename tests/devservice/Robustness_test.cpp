// Broken, mistyped and oversized requests get JSON refusals and never stop the service.
#include "ServiceFixture.h"

namespace {

using DevServiceRobustness = ServiceFixture;

// Each refusal, whatever its cause, must have the same shape: a JSON content type, a detail code
// and a message that is not empty.
TEST_F(DevServiceRobustness, MalformedRequestsGetJsonRefusals) {
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    int status;
    const char* code;
  };
  // Arrays nested 20000 deep and never closed: the body must be refused as invalid without the
  // parser exhausting the stack.
  const std::string deep(20000, '[');
  // The statuses show which check comes first. A challenge or code of the wrong type is 422, while
  // well-formed texts naming an unknown challenge are 400. Logout without a session is 401 even
  // with a garbage body. A GET on a path that takes POST is 404, like an unknown path. For
  // /dev/fail, a path without its leading slash, a status given as text, a status of 200 and a
  // negative count are each refused.
  const Case cases[] = {
      {"POST", "/api/app/login/email", "", 422, "invalid"},
      {"POST", "/api/app/login/email", "not json", 422, "invalid"},
      {"POST", "/api/app/login/email", "{\"email\":", 422, "invalid"},
      {"POST", "/api/app/login/email", "[\"operator@example.com\"]", 422, "invalid"},
      {"POST", "/api/app/login/email", "{\"email\":5}", 422, "invalid"},
      {"POST", "/api/app/login/email", "{\"email\":null}", 422, "invalid"},
      {"POST", "/api/app/login/email", "{\"mail\":\"operator@example.com\"}", 422, "invalid"},
      {"POST", "/api/app/login/email", "{\"email\":\"op\xff\xfe@example.com\"}", 422, "invalid"},
      {"POST", "/api/app/login/email", deep, 422, "invalid"},
      {"POST", "/api/app/login/code", "{\"challenge\":\"abc\"}", 422, "invalid"},
      {"POST", "/api/app/login/code", "{\"challenge\":1,\"code\":\"123456\"}", 422, "invalid"},
      {"POST", "/api/app/login/code", "{\"challenge\":\"abc\",\"code\":123456}", 422, "invalid"},
      {"POST", "/api/app/login/code", "{\"challenge\":\"abc\",\"code\":\"123456\"}", 400,
       "invalid_challenge"},
      {"POST", "/api/auth/logout", "garbage", 401, "unauthorized"},
      {"GET", "/api/app/login/email", "", 404, "not_found"},
      {"GET", "/api/nothing/here", "", 404, "not_found"},
      {"POST", "/dev/fail", "{\"path\":\"api/app/version\"}", 422, "invalid"},
      {"POST", "/dev/fail", "{\"path\":\"/api/app/version\",\"status\":\"502\"}", 422, "invalid"},
      {"POST", "/dev/fail", "{\"path\":\"/api/app/version\",\"status\":200}", 422, "invalid"},
      {"POST", "/dev/fail", "{\"path\":\"/api/app/version\",\"times\":-1}", 422, "invalid"},
      {"POST", "/dev/version", "{\"mac\":1}", 422, "invalid"},
      {"POST", "/dev/version", "", 422, "invalid"},
      {"POST", "/dev/revoke", "{\"email\":3}", 422, "invalid"},
      {"POST", "/dev/revoke", "[]", 422, "invalid"},
  };
  for (auto& c : cases) {
    // The body is cut to 60 characters, so a failure in the deeply nested case does not print all
    // 20000 brackets.
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 60));
    auto r = call(c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(r.detailCode(), c.code);
    EXPECT_FALSE(r.detailMessage().empty());
  }
  // Nothing above issued a code or changed the version.
  EXPECT_EQ(get("/dev/mailbox").json["mails"].size(), 0u);
  // The refused /dev/fail requests named this very path, so a normal reply also shows that none of
  // them set up a failure.
  EXPECT_EQ(get("/api/app/version").json["mac"], "0.1.0");
}

TEST_F(DevServiceRobustness, BodiesAboveTheLimitAreRefusedAndServiceCarriesOn) {
  // JSON allows blanks after the value, so the padded body stays a valid request and its size
  // alone decides the outcome. The size must not be below the object's own length, or resize would
  // cut it.
  auto padded = [](size_t size) {
    std::string body = "{\"email\":\"operator@example.com\"}";
    body.resize(size, ' ');
    return body;
  };
  // The limit itself is still accepted; one byte more is refused with 413.
  auto atLimit = postRaw("/api/app/login/email", padded(devservice::DevService::kPayloadLimit));
  EXPECT_EQ(atLimit.status, 200) << atLimit.body;

  for (size_t size : {devservice::DevService::kPayloadLimit + 1, size_t(200 * 1024)}) {
    SCOPED_TRACE(size);
    auto over = postRaw("/api/app/login/email", padded(size));
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.detailCode(), "too_large");
  }
  // The same service must still answer after the oversized requests.
  EXPECT_EQ(get("/api/app/version").status, 200);
}

}  // namespace
