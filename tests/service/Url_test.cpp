/*
 * Checks which texts Url::parse refuses, how it splits the ones it accepts, and what origin(),
 * appending() and effectivePort() make of the parts. A refused text gives no value, so the tables
 * assert on the result before reading a part. Scheme and host are lowered for comparison and feed
 * origin(), while appending() keeps the spelling as written.
 */
#include "service/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, RefusesTextsNoUrlHolds) {
  for (const std::string& text : std::initializer_list<std::string>{"", " ", "https://app.quorix.ru ", "https://a b", "https://h/\tx",
                           "https://h/\nx", std::string("https://h/\0", 11), "https://h/\x7f",
                           "https://h/%", "https://h/%4", "https://h/%zz", "https://h/<x>",
                           "https://h/{x}", "https://h/\xd0\xb9", "https://h:port",
                           "https://h:123456", "https://h:70000", "https://[::1", "https://h]/",
                           "https://a@b@c/", "https://[::1]x/"})
    EXPECT_FALSE(Url::parse(text).has_value()) << text;
}

TEST(Url, SplitsIntoParts) {
  struct Case {
    std::string text, scheme, host;
    std::optional<int> port;
    std::string path, query;
  } cases[] = {
      {"https://app.quorix.ru", "https", "app.quorix.ru", std::nullopt, "", ""},
      {"HTTPS://App.Quorix.RU/Path", "https", "app.quorix.ru", std::nullopt, "/Path", ""},
      {"http://127.0.0.1:8080/x/y?a=1&b=%20#frag", "http", "127.0.0.1", 8080, "/x/y", "a=1&b=%20"},
      {"http://user:pw@h:81/", "http", "h", 81, "/", ""},
      {"http://[::1]:9000/p", "http", "[::1]", 9000, "/p", ""},
      {"http://h:/p", "http", "h", std::nullopt, "/p", ""},  // an empty port names none
      {"https://", "https", "", std::nullopt, "", ""},
      {"app.quorix.ru", "", "", std::nullopt, "app.quorix.ru", ""},  // relative: no host
      {"/api/x?q", "", "", std::nullopt, "/api/x", "q"},
      {"//h.example/p", "", "h.example", std::nullopt, "/p", ""},
      {"mailto:op@example.com", "mailto", "", std::nullopt, "op@example.com", ""},
      // An escaped host is compared as the web engine reads it; the path stays as written.
      {"https://App%2Equorix.ru/%7e?%7e", "https", "app.quorix.ru", std::nullopt, "/%7e", "%7e"},
      {"http://[FE80::1%25eth0]:81/", "http", "[fe80::1%25eth0]", 81, "/", ""},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->query, c.query) << c.text;
    // The input is kept whole, although a user, password or fragment shows up in none of the parts
    // above.
    EXPECT_EQ(url->text, c.text);
  }
}

TEST(Url, OriginAndAppending) {
  struct Case {
    std::string text, origin, appended;
  } cases[] = {
      {"https://h", "https://h", "https://h/api/app/version"},
      {"https://h/", "https://h", "https://h/api/app/version"},
      {"https://h/x/", "https://h", "https://h/x/api/app/version"},
      {"https://h/x", "https://h", "https://h/x/api/app/version"},
      {"https://H.Example:443", "https://h.example:443", "https://H.Example:443/api/app/version"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080", "http://127.0.0.1:8080/api/app/version"},
      {"https://h/x?q=1", "https://h", "https://h/x/api/app/version?q=1"},
      {"app.quorix.ru", "https://", "app.quorix.ru/api/app/version"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->origin(), c.origin) << c.text;
    EXPECT_EQ(url->appending("/api/app/version"), c.appended) << c.text;
    // The leading slash is optional, and one slash joins the two sides whether the base, the
    // suffix, both or neither brings it.
    EXPECT_EQ(url->appending("api/app/version"), c.appended) << c.text;
  }
}

TEST(Url, EffectivePortFallsBackToTheSchemes) {
  EXPECT_EQ(Url::parse("http://h")->effectivePort(), 80);
  EXPECT_EQ(Url::parse("https://h")->effectivePort(), 443);
  EXPECT_EQ(Url::parse("https://h:8443")->effectivePort(), 8443);
  // No default is given for this scheme, so callers must expect -1 when the text names no port.
  EXPECT_EQ(Url::parse("ftp://h")->effectivePort(), -1);
}

}  // namespace
