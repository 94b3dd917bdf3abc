/*
 * Pins down which redirect replies are followed, and with what method and body. Redirect::next
 * takes the status, the method, the current URL and the target, and returns an optional step that
 * is empty when the redirect is not to be followed. One table varies the target under a fixed 302,
 * the other varies status and method towards a fixed target of the same origin.
 */
#include "service/Redirect.h"

#include <gtest/gtest.h>

namespace {

TEST(Redirect, FollowsOnlyWithinTheSameOrigin) {
  const Url from = *Url::parse("https://app.quorix.ru/api/auth/logout");
  struct Case {
    std::string location;
    bool followed;
  } cases[] = {
      {"https://app.quorix.ru/api/other", true},
      {"https://APP.quorix.ru:443/x", true},  // the usual port, spelled out
      {"http://app.quorix.ru/x", false},      // another scheme
      {"https://app.quorix.ru:8443/x", false},
      {"https://evil.example/x", false},
      {"https://app.quorix.ru.evil.example/x", false},
      {"/relative", false},  // the transport hands over absolute targets only
      {"", false},
      {"https://app.quorix.ru/a b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Redirect::next(302, "GET", from, c.location).has_value(), c.followed) << c.location;
}

TEST(Redirect, RewritesTheMethodAsBrowsersDo) {
  const Url from = *Url::parse("http://127.0.0.1:8080/a");
  const std::string to = "http://127.0.0.1:8080/b";
  // On 301 and 302 a POST turns into GET but a PUT stays; 303 turns both into GET and leaves HEAD
  // alone. The body is dropped exactly where the method changes.
  struct Case {
    long status;
    std::string method, expectedMethod;
    bool keepBody;
  } cases[] = {
      {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "POST", "GET", false},
      {303, "PUT", "GET", false},  {307, "POST", "POST", true}, {308, "POST", "POST", true},
      {302, "GET", "GET", true},   {301, "PUT", "PUT", true},   {303, "HEAD", "HEAD", true},
  };
  for (const auto& c : cases) {
    auto step = Redirect::next(c.status, c.method, from, to);
    ASSERT_TRUE(step) << c.status << " " << c.method;
    EXPECT_EQ(step->url, to);
    EXPECT_EQ(step->method, c.expectedMethod) << c.status << " " << c.method;
    EXPECT_EQ(step->keepBody, c.keepBody) << c.status << " " << c.method;
  }
  // The target is a good one here, so the status alone refuses the step; being in the 300s is not
  // enough.
  for (long status : {200L, 300L, 304L, 305L, 404L})
    EXPECT_FALSE(Redirect::next(status, "GET", from, to)) << status;
}

}  // namespace
