// Where each navigation of the cabinet page goes, for a service at https://app.quorix.ru.
#include "cabinet/rules/NavigationPolicy.h"

#include <gtest/gtest.h>

#include "signin/rules/SignInNotes.h"
#include "support/CaseName.h"

namespace {

using namespace cabinet;

// Names no port, and the comparison does not fill in the https default. That is why the rows with
// ":443" count as another origin.
const Url kBase = *Url::parse("https://app.quorix.ru");

// What decideNavigation should answer. `launched` is a plain flag because check() compares the
// launched address with the input itself.
struct Expect {
  Policy policy;
  bool launched;
  std::optional<std::string> note;
};

const Expect kStays{Policy::allow, false, std::nullopt};
// The page stays where it is and the address goes out to the system instead.
const Expect kBrowser{Policy::cancel, true, std::nullopt};
// Cancelled without a trace: nothing is launched and no note is left for the sign-in screen.
const Expect kRefused{Policy::cancel, false, std::nullopt};
// The redirect to the sign-in page is not followed. It is turned into a sign-out whose note says
// why the session ended.
const Expect kElsewhere{Policy::cancel, false, signin::kNoteElsewhere};
const Expect kSessionOver{Policy::cancel, false, signin::kNoteSessionOver};

// Compares all parts of one decision: the policy, whether something is launched, and the sign-out
// note. The defaults describe an ordinary click on the usual base.
void check(const std::optional<std::string>& url, const Expect& want, bool download = false, bool gesture = true,
           const Url& base = kBase) {
  auto got = decideNavigation(url, download, gesture, base);
  const std::string name = url ? *url : "(no URL)";
  EXPECT_EQ(got.policy, want.policy) << name;
  EXPECT_EQ(got.launch.has_value(), want.launched) << name;
  if (got.launch) {
    EXPECT_EQ(*got.launch, *url) << name;
  }
  EXPECT_EQ(got.signOutNote, want.note) << name;
}

// The operator's click or key unless `gesture` says otherwise.
struct NavigationCase {
  // No URL at all is a separate input from the empty string. Both have a row and both are refused.
  std::optional<std::string> url;
  Expect want;
  bool download = false;
  bool gesture = true;
};

// Cut to 60 characters because two of the hostile rows are over or at 100000 characters, which
// would make useless test names.
std::string urlLabel(const NavigationCase& c) { return c.url ? c.url->substr(0, 60) : "no URL"; }

struct OursCase {
  const char* url;
  bool ours;
};
const OursCase kOursCases[] = {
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
};

class PolicyOurs : public testing::TestWithParam<OursCase> {};

TEST_P(PolicyOurs, IsSchemeHostAndPort) {
  const OursCase& c = GetParam();
  auto url = policyUrl(c.url);
  // Rows without a scheme, such as "/app/x", must get through policyUrl too. Their `false` then
  // comes from isOurs and not from a failed parse.
  ASSERT_TRUE(url) << c.url;
  EXPECT_EQ(isOurs(*url, kBase), c.ours) << c.url;
}

INSTANTIATE_TEST_SUITE_P(PolicyTest, PolicyOurs, testing::ValuesIn(kOursCases),
                         caseNames<OursCase>([](const OursCase& c) { return c.url; }));

// The opposite of kBase: here the base names port 8080, so a URL with no port or with 8081 is
// foreign. "localhost" is foreign as well, since host names are compared as written and not
// resolved.
TEST(PolicyTest, OursIsSchemeHostAndPortWhereTheServiceNamesAPort) {
  const Url withPort = *Url::parse("http://127.0.0.1:8080");
  EXPECT_TRUE(isOurs(*policyUrl("http://127.0.0.1:8080/app"), withPort));
  EXPECT_FALSE(isOurs(*policyUrl("http://127.0.0.1/app"), withPort));
  EXPECT_FALSE(isOurs(*policyUrl("http://localhost:8080/app"), withPort));
  EXPECT_FALSE(isOurs(*policyUrl("http://127.0.0.1:8081/app"), withPort));
}

// The rows also fix which rule wins. A download is decided first, so "/login" marked as a download
// is fetched and does not sign the operator out. Next, on our own origin, "/" and "/login" match
// as exact paths: "/login/" and "/loginx" go to the browser. `reason` is found anywhere in the
// query, as in "?a=1&reason=elsewhere&b=2", and any other or absent reason counts as an ended
// session.
const NavigationCase kNavigationCases[] = {
    {std::nullopt, kRefused},
    {"", kRefused},
    {"https://app.quorix.ru/app/dialogs/42", kStays},
    {"https://app.quorix.ru/apple", kStays},  // a plain prefix test
    {"https://app.quorix.ru/apix", kStays},
    {"https://app.quorix.ru/static/app.js", kStays},
    {"https://app.quorix.ru/api/auth/me", kStays},
    {"https://app.quorix.ru/app?x={1}|2", kStays},
    {"https://app.quorix.ru/app/%zz", kStays},
    {"https://app.quorix.ru/login?reason=elsewhere", kElsewhere},
    {"https://app.quorix.ru/login?a=1&reason=elsewhere&b=2", kElsewhere},
    {"https://app.quorix.ru/login?reason=expired", kSessionOver},
    {"https://app.quorix.ru/login", kSessionOver},
    {"https://app.quorix.ru/", kSessionOver},
    {"https://app.quorix.ru/?reason=elsewhere", kElsewhere},
    {"https://app.quorix.ru/login#reason=elsewhere", kSessionOver},  // the fragment is not the query
    {"https://app.quorix.ru/login/", kBrowser},
    {"https://app.quorix.ru/loginx", kBrowser},
    {"https://app.quorix.ru/help", kBrowser},
    {"https://example.com/", kBrowser},
    {"http://app.quorix.ru/app", kBrowser},
    {"https://app.quorix.ru:443/app", kBrowser},
    {"http://app.quorix.ru/login", kBrowser},  // not ours: no sign-out
    {"HTTPS://example.com/", kBrowser},
    {"mailto:op@example.com", kBrowser},
    {"MAILTO:op@example.com", kBrowser},
    {"tel:+70000000000", kRefused},
    {"file:///etc/passwd", kRefused},
    {"javascript:alert(1)", kRefused},
    {"ftp://example.com/x", kRefused},
    {"blob:https://example.com/0b1c", kStays},
    {"data:text/html,<b>x</b>", kStays},
    {"about:blank", kStays},
    {"BLOB:https://example.com/0b1c", kRefused},  // pass-through schemes are case-sensitive
    {"Data:text/plain,x", kRefused},
    {"https://example.com/a.pdf", {Policy::download, false, std::nullopt}, /*download=*/true},
    {"https://app.quorix.ru/login", {Policy::download, false, std::nullopt}, /*download=*/true},
};

class PolicyNavigation : public testing::TestWithParam<NavigationCase> {};

// The rows leave `gesture` at its default of true, so this suite covers moves made by the
// operator.
TEST_P(PolicyNavigation, Actions) {
  const NavigationCase& c = GetParam();
  check(c.url, c.want, c.download, c.gesture);
}

INSTANTIATE_TEST_SUITE_P(PolicyTest, PolicyNavigation, testing::ValuesIn(kNavigationCases),
                         caseNames<NavigationCase>(urlLabel));

// A script, a timer or a frame that moves by itself: what would go to the browser is refused;
// the service's own pages and its sign-in redirect keep their meaning.
const NavigationCase kWithoutGestureCases[] = {
    {std::nullopt, kRefused, false, false},
    {"https://app.quorix.ru/app/dialogs/42", kStays, false, false},
    {"https://app.quorix.ru/static/app.js", kStays, false, false},
    {"https://app.quorix.ru/login?reason=elsewhere", kElsewhere, false, false},
    {"https://app.quorix.ru/", kSessionOver, false, false},
    {"https://app.quorix.ru/help", kRefused, false, false},
    {"https://example.com/", kRefused, false, false},
    {"https://evil.example/phish", kRefused, false, false},
    {"http://app.quorix.ru/app", kRefused, false, false},
    {"HTTPS://example.com/", kRefused, false, false},
    {"mailto:op@example.com", kRefused, false, false},
    {"file:///etc/passwd", kRefused, false, false},
    {"quorix-custom://x", kRefused, false, false},
    {"javascript:alert(1)", kRefused, false, false},
    {"data:text/html,<b>x</b>", kStays, false, false},
    {"about:blank", kStays, false, false},
    {"blob:https://app.quorix.ru/0b1c", kStays, false, false},
    {"https://example.com/a.pdf", {Policy::download, false, std::nullopt}, true, false},
};

class PolicyWithoutGesture : public testing::TestWithParam<NavigationCase> {};

TEST_P(PolicyWithoutGesture, NeverReachesTheBrowser) {
  const NavigationCase& c = GetParam();
  check(c.url, c.want, c.download, c.gesture);
}

INSTANTIATE_TEST_SUITE_P(PolicyTest, PolicyWithoutGesture, testing::ValuesIn(kWithoutGestureCases),
                         caseNames<NavigationCase>(urlLabel));

// Malformed input falls into two groups. What does not parse is refused: port 99999 is above
// 65535, and "[::1" lacks its bracket. What parses but is not our origin is treated like any
// external link: port 0 is a valid number that differs from the base, so it goes to the browser.
// The two long rows check size: 100000 letters have no scheme and are refused, while 100000
// slashes are on our host under no known path and are launched.
const NavigationCase kHostileCases[] = {
    {"https:", kBrowser},               // external scheme, no host
    {"https:///app", kBrowser},         // empty host is not ours
    {"http:app.quorix.ru/app", kBrowser},
    {"https://app.quorix.ru:99999/app", kRefused},  // no valid port: not a URL
    {"https://app.quorix.ru:abc/app", kRefused},
    {"https://app.quorix.ru:0/app", kBrowser},
    {"https://app.quorix.ru:/app", kStays},  // an empty port names none
    {"https://[::1/app", kRefused},
    {"https://[::1]:443/app", kBrowser},
    {"//app.quorix.ru/app", kRefused},  // no scheme
    {"https://app.quorix.ru/app\xff\x00x", kStays},
    {"https://ex ample.com/", kBrowser},
    {std::string(100000, 'a'), kRefused},
    {"https://app.quorix.ru/" + std::string(100000, '/'), kBrowser},
    {"\x01\x02:", kRefused},
    {":", kRefused},
};

class PolicyHostileUrls : public testing::TestWithParam<NavigationCase> {};

// Runs with a gesture, the setting in which a launch is possible, so a refusal here is due to the
// URL itself.
TEST_P(PolicyHostileUrls, GetTheDefaults) {
  const NavigationCase& c = GetParam();
  check(c.url, c.want, c.download, c.gesture);
}

INSTANTIATE_TEST_SUITE_P(PolicyTest, PolicyHostileUrls, testing::ValuesIn(kHostileCases),
                         caseNames<NavigationCase>(urlLabel));

struct PolicyResponsesCase {
  bool canShow;
  const char* disposition;
  Policy policy;
};
// A response the view cannot show becomes a download whatever its header says. One it can show
// does so only if the header begins with "attachment" in any letter case: a leading space breaks
// the match, and the word later in the value, as in a file name, does not count.
const PolicyResponsesCase kPolicyResponsesCases[] = {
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
};

class PolicyResponses : public testing::TestWithParam<PolicyResponsesCase> {};

TEST_P(PolicyResponses, ResponsesBecomeDownloadsWhenNotShownOrAttachments) {
  const PolicyResponsesCase& c = GetParam();
  // The message prints both inputs because "" and "inline" each appear with either value of
  // canShow.
  EXPECT_EQ(decideResponse(c.canShow, c.disposition), c.policy) << c.disposition << " " << c.canShow;
}

INSTANTIATE_TEST_SUITE_P(PolicyTest, PolicyResponses, testing::ValuesIn(kPolicyResponsesCases),
                         caseNames<PolicyResponsesCase>([](const PolicyResponsesCase& c) {
                           // The suffix keeps apart the rows that share a disposition and differ
                           // only in canShow.
                           return std::string(c.disposition) + (c.canShow ? " shown" : " not shown");
                         }));

// With `loadHere` and `launched` both false the request for a window is simply dropped.
struct PolicyNewWindowsCase {
  std::optional<std::string> url;
  bool loadHere;
  bool launched;
  bool gesture = true;
};
// Stricter than ordinary navigation. Only paths beginning with "/app" load in place;
// "/static/x.pdf" and "/login" are on our origin yet go to the browser, and "about:blank", which
// may pass as a navigation, opens nothing. Without a gesture the cabinet path still loads, but
// nothing is launched.
const PolicyNewWindowsCase kPolicyNewWindowsCases[] = {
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
    // Opened by a script on its own.
    {"https://app.quorix.ru/app/x", true, false, false},
    {"https://app.quorix.ru/static/x.pdf", false, false, false},
    {"https://example.com/", false, false, false},
    {"MAILTO:a@b", false, false, false},
};

class PolicyNewWindows : public testing::TestWithParam<PolicyNewWindowsCase> {};

TEST_P(PolicyNewWindows, NewWindowsLoadHereOnlyForTheCabinetPath) {
  const PolicyNewWindowsCase& c = GetParam();
  auto got = decideNewWindow(c.url, c.gesture, kBase);
  const std::string name = c.url ? *c.url : "(no URL)";
  EXPECT_EQ(got.loadHere, c.loadHere) << name;
  // Checks only that something is launched, not which address.
  EXPECT_EQ(got.launch.has_value(), c.launched) << name;
}

INSTANTIATE_TEST_SUITE_P(PolicyTest, PolicyNewWindows, testing::ValuesIn(kPolicyNewWindowsCases),
                         caseNames<PolicyNewWindowsCase>([](const PolicyNewWindowsCase& c) {
                           // The suffix separates rows that repeat a URL with and without a
                           // gesture.
                           return c.url.value_or("no URL") + (c.gesture ? "" : " by script");
                         }));

}  // namespace
