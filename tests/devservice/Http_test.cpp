// Small rules behind the replies: reading cookies and counting in Russian.
#include "devservice/Http.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Pieces are split at semicolons and trimmed around both name and value. A piece with no "=" or
// with an empty name is dropped, while an empty value is kept. The first "=" alone separates, so
// "sig=a=b==" gives the value "a=b==".
TEST(DevServiceHttp, CookieHeaderIsSplitIntoPairs) {
  const std::pair<const char*, Pairs> cases[] = {
      {"quorix_sid=abc", {{"quorix_sid", "abc"}}},
      {"theme=dark; quorix_sid=abc; lang=ru",
       {{"theme", "dark"}, {"quorix_sid", "abc"}, {"lang", "ru"}}},
      {"a=1;quorix_sid=abc", {{"a", "1"}, {"quorix_sid", "abc"}}},
      {"  quorix_sid = abc  ;", {{"quorix_sid", "abc"}}},
      {"flag; quorix_sid=abc", {{"quorix_sid", "abc"}}},
      {"=orphan; empty=", {{"empty", ""}}},
      {"sig=a=b==", {{"sig", "a=b=="}}},
      {"", {}},
      {";;", {}},
  };
  for (auto& [header, pairs] : cases) EXPECT_EQ(devservice::parseCookies(header), pairs) << header;
}

TEST(DevServiceHttp, CookieIsLookedUpInEveryCookieHeader) {
  devservice::Request req;
  req.headers.emplace("Cookie", "theme=dark");
  EXPECT_EQ(devservice::cookie(req, "quorix_sid"), std::nullopt);
  // This Cookie header joins the earlier one, so the lookup has to go on past a header without the
  // name. Of two cookies with the same name the first wins, and "quorix" must not match as a
  // prefix of "quorix_sid".
  req.headers.emplace("Cookie", "quorix_sid=tok; quorix_sid=later");
  EXPECT_EQ(devservice::cookie(req, "quorix_sid"), "tok");
  EXPECT_EQ(devservice::cookie(req, "quorix"), std::nullopt);
}

TEST(DevServiceHttp, CountsTakeTheRussianNounForm) {
  // The last digit picks the form unless the last two are 11 to 14: 101 goes like 1, but 111 goes
  // like 11.
  const std::pair<long, const char*> cases[] = {
      {1, "1 секунду"},   {2, "2 секунды"},  {4, "4 секунды"},    {5, "5 секунд"},
      {11, "11 секунд"},  {12, "12 секунд"}, {14, "14 секунд"},   {21, "21 секунду"},
      {22, "22 секунды"}, {25, "25 секунд"}, {111, "111 секунд"}, {101, "101 секунду"},
      {0, "0 секунд"},
  };
  for (auto& [n, text] : cases)
    EXPECT_EQ(devservice::ruCount(n, "секунду", "секунды", "секунд"), text) << n;
}

}  // namespace
