// The held cabinet's blank page: a preconnect to the service's origin and nothing else.
#include "cabinet/rules/WarmUpPage.h"

#include <gtest/gtest.h>

namespace {

TEST(WarmUpPage, OpensTheConnectionToTheServiceOriginOnly) {
  struct Case {
    const char* base;
    const char* page;
  };
  for (const Case& c : std::vector<Case>{
           {"https://app.quorix.ru", "<link rel=\"preconnect\" href=\"https://app.quorix.ru/\">"},
           {"http://127.0.0.1:8080/", "<link rel=\"preconnect\" href=\"http://127.0.0.1:8080/\">"},
           // The path and query of the base are not the connection's.
           {"https://Chat.Example.com/desk/?a=1&b=2",
            "<link rel=\"preconnect\" href=\"https://chat.example.com/\">"},
           {"ftp://files.example.com", ""},
           {"file:///etc/passwd", ""},
       }) {
    auto base = Url::parse(c.base);
    ASSERT_TRUE(base) << c.base;
    EXPECT_EQ(cabinet::warmUpPage(*base), c.page) << c.base;
  }
}

}  // namespace
