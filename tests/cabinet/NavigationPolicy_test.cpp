// Where each navigation of the cabinet page goes, for a service at https://app.quorix.ru.
#include "cabinet/rules/NavigationPolicy.h"

#include <gtest/gtest.h>

#include "signin/rules/SignInNotes.h"

namespace {

using namespace cabinet;

const Url kBase = *Url::parse("https://app.quorix.ru");

struct Expect {
  Policy policy;
  bool launched;
  std::optional<std::string> note;
};

const Expect kStays{Policy::allow, false, std::nullopt};
const Expect kBrowser{Policy::cancel, true, std::nullopt};
const Expect kRefused{Policy::cancel, false, std::nullopt};
const Expect kElsewhere{Policy::cancel, false, signin::kNoteElsewhere};
const Expect kSessionOver{Policy::cancel, false, signin::kNoteSessionOver};

void check(const std::optional<std::string>& url, const Expect& want, bool download = false,
           const Url& base = kBase) {
  auto got = decideNavigation(url, download, base);
  const std::string name = url ? *url : "(no URL)";
  EXPECT_EQ(got.policy, want.policy) << name;
  EXPECT_EQ(got.launch.has_value(), want.launched) << name;
  if (got.launch) {
    EXPECT_EQ(*got.launch, *url) << name;
  }
  EXPECT_EQ(got.signOutNote, want.note) << name;
}

TEST(PolicyTest, OursIsSchemeHostAndPort) {
  struct Case {
    const char* url;
    bool ours;
  };
  for (const Case& c : std::vector<Case>{
           {"https://app.quorix.ru/app", true},
           {"https://app.quorix.ru", true},
           {"http://app.quorix.ru/app", false},
           {"https://app.quorix.ru:443/app", false},  // a port named on one side only
           {"https://app.quorix.ru:8443/app", false},
           {"https://www.app.quorix.ru/app", false},
           {"https://quorix.ru/app", false},
           {"https://app.quorix.ru.evil.example/app", false},
           {"https://user:pw@app.quorix.ru/app", true},  // user info is not part of the host
           {"https://app.quorix.ru@evil.example/app", false},
           {"/app/x", false},
           {"app.quorix.ru/app", false},
       }) {
    auto url = policyUrl(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(isOurs(*url, kBase), c.ours) << c.url;
  }
  const Url withPort = *Url::parse("http://127.0.0.1:8080");
  EXPECT_TRUE(isOurs(*policyUrl("http://127.0.0.1:8080/app"), withPort));
  EXPECT_FALSE(isOurs(*policyUrl("http://127.0.0.1/app"), withPort));
  EXPECT_FALSE(isOurs(*policyUrl("http://localhost:8080/app"), withPort));
  EXPECT_FALSE(isOurs(*policyUrl("http://127.0.0.1:8081/app"), withPort));
}

TEST(PolicyTest, NavigationActions) {
  check(std::nullopt, kRefused);
  check("", kRefused);
  check("https://app.quorix.ru/app/dialogs/42", kStays);
  check("https://app.quorix.ru/apple", kStays);  // a plain prefix test
  check("https://app.quorix.ru/apix", kStays);
  check("https://app.quorix.ru/static/app.js", kStays);
  check("https://app.quorix.ru/api/auth/me", kStays);
  check("https://app.quorix.ru/app?x={1}|2", kStays);
  check("https://app.quorix.ru/app/%zz", kStays);
  check("https://app.quorix.ru/login?reason=elsewhere", kElsewhere);
  check("https://app.quorix.ru/login?a=1&reason=elsewhere&b=2", kElsewhere);
  check("https://app.quorix.ru/login?reason=expired", kSessionOver);
  check("https://app.quorix.ru/login", kSessionOver);
  check("https://app.quorix.ru/", kSessionOver);
  check("https://app.quorix.ru/?reason=elsewhere", kElsewhere);
  check("https://app.quorix.ru/login#reason=elsewhere", kSessionOver);  // the fragment is not the query
  check("https://app.quorix.ru/login/", kBrowser);
  check("https://app.quorix.ru/loginx", kBrowser);
  check("https://app.quorix.ru/help", kBrowser);
  check("https://example.com/", kBrowser);
  check("http://app.quorix.ru/app", kBrowser);
  check("https://app.quorix.ru:443/app", kBrowser);
  check("http://app.quorix.ru/login", kBrowser);  // not ours: no sign-out
  check("HTTPS://example.com/", kBrowser);
  check("mailto:op@example.com", kBrowser);
  check("MAILTO:op@example.com", kBrowser);
  check("tel:+70000000000", kRefused);
  check("file:///etc/passwd", kRefused);
  check("javascript:alert(1)", kRefused);
  check("ftp://example.com/x", kRefused);
  check("blob:https://example.com/0b1c", kStays);
  check("data:text/html,<b>x</b>", kStays);
  check("about:blank", kStays);
  check("BLOB:https://example.com/0b1c", kRefused);  // pass-through schemes are case-sensitive
  check("Data:text/plain,x", kRefused);
  check("https://example.com/a.pdf", {Policy::download, false, std::nullopt}, /*download=*/true);
  check("https://app.quorix.ru/login", {Policy::download, false, std::nullopt}, /*download=*/true);
}

TEST(PolicyTest, HostileUrlsGetTheDefaults) {
  check("https:", kBrowser);               // external scheme, no host
  check("https:///app", kBrowser);         // empty host is not ours
  check("http:app.quorix.ru/app", kBrowser);
  check("https://app.quorix.ru:99999/app", kRefused);  // no valid port: not a URL
  check("https://app.quorix.ru:abc/app", kRefused);
  check("https://app.quorix.ru:0/app", kBrowser);
  check("https://app.quorix.ru:/app", kStays);  // an empty port names none
  check("https://[::1/app", kRefused);
  check("https://[::1]:443/app", kBrowser);
  check("//app.quorix.ru/app", kRefused);  // no scheme
  check("https://app.quorix.ru/app\xff\x00x", kStays);
  check("https://ex ample.com/", kBrowser);
  check(std::string(100000, 'a'), kRefused);
  check("https://app.quorix.ru/" + std::string(100000, '/'), kBrowser);
  check("\x01\x02:", kRefused);
  check(":", kRefused);
}

TEST(PolicyTest, ResponsesBecomeDownloadsWhenNotShownOrAttachments) {
  struct Case {
    bool canShow;
    const char* disposition;
    Policy policy;
  };
  for (const Case& c : std::vector<Case>{
           {true, "", Policy::allow},
           {true, "inline", Policy::allow},
           {true, "attachment", Policy::download},
           {true, "Attachment; filename=a.txt", Policy::download},
           {true, "ATTACHMENT", Policy::download},
           {true, "attachmentx", Policy::download},  // a prefix test
           {true, " attachment", Policy::allow},
           {true, "inline; filename=attachment", Policy::allow},
           {false, "", Policy::download},
           {false, "inline", Policy::download},
       })
    EXPECT_EQ(decideResponse(c.canShow, c.disposition), c.policy) << c.disposition << " " << c.canShow;
}

TEST(PolicyTest, NewWindowsLoadHereOnlyForTheCabinetPath) {
  struct Case {
    std::optional<std::string> url;
    bool loadHere;
    bool launched;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, false, false},
           {"https://app.quorix.ru/app/x", true, false},
           {"https://app.quorix.ru/apple", true, false},
           {"https://app.quorix.ru/static/x.pdf", false, true},
           {"https://app.quorix.ru/api/x", false, true},
           {"https://app.quorix.ru/login", false, true},
           {"https://example.com/", false, true},
           {"http://app.quorix.ru/app/x", false, true},
           {"MAILTO:a@b", false, true},
           {"javascript:alert(1)", false, false},
           {"about:blank", false, false},
           {"tel:1", false, false},
           {"https://app.quorix.ru:99999/app", false, false},
       }) {
    auto got = decideNewWindow(c.url, kBase);
    const std::string name = c.url ? *c.url : "(no URL)";
    EXPECT_EQ(got.loadHere, c.loadHere) << name;
    EXPECT_EQ(got.launch.has_value(), c.launched) << name;
  }
}

}  // namespace
