// Version comparison and what the update check makes of the service's reply.
#include <gtest/gtest.h>

#include "app/rules/Version.h"
#include "store/Prefs.h"
#include "support/CaseName.h"

namespace {

using shell::isNewer;
using Show = shell::UpdateDecision::Show;

// One question to isNewer: is a newer than b? The comparison is strict, so equal versions give
// false whichever way round they stand.
struct NewerCase {
  const char* a;
  const char* b;
  bool newer;
};
// The pieces between the dots are compared as signed 64-bit numbers, so 10 beats 9 where a text
// comparison would say otherwise. A piece that cannot be read becomes 0 instead of making the
// whole version invalid, which can raise it as well as lower it: "-9223372036854775809" is one
// below the smallest value, becomes 0 and so is newer than "-1".
const NewerCase kNewerCases[] = {
    // position by position, numerically
    {"1.10", "1.9", true},
    {"1.9", "1.10", false},
    {"2", "10", false},
    {"10", "2", true},
    {"1.2.1", "1.2", true},
    {"1.2", "1.2.1", false},
    // missing pieces count as 0
    {"1.2", "1.2.0", false},
    {"1.2.0", "1.2", false},
    {"1.2.0.0.1", "1.2", true},
    {"1.4.2", "1.4.2", false},
    // a piece that is not a number counts as 0
    {"1.3b", "1.3", false},
    {"1.3", "1.3b", true},
    {"1.b", "1.0", false},
    {" 1", "0", false},
    {"1 ", "0", false},
    {"0x1", "0", false},
    {"1e3", "1", false},
    {"\xd9\xa1", "0", false},  // an Arabic-Indic one
    // empty pieces are dropped
    {"1..3", "1.2", true},
    {".1", "0.9", true},
    {"1.", "1.0", false},
    {"...", "0", false},
    // the running version "0" of a build without one
    {"0.0.1", "0", true},
    {"1", "0", true},
    {"0", "0", false},
    // signs
    {"+2", "1", true},
    {"+2", "2", false},
    {"-1", "0", false},
    {"0", "-1", true},
    {"1.-1", "1", false},
    {"1", "1.-1", true},
    {"-0", "0", false},
    {"+", "-1", true},   // a bare sign is 0
    {"-", "-1", true},
    {"+", "0", false},
    {"1.-", "1", false},
    {"0", "+", false},
    {"+-1", "-1", true},  // two signs: not a number, 0
    {"-+1", "0", false},
    {"1.+0", "1", false},
    // 64-bit limits; what does not fit counts as 0
    {"9223372036854775807", "9223372036854775806", true},
    {"9223372036854775808", "1", false},
    {"1", "9223372036854775808", true},
    {"99999999999999999999", "0", false},
    {"-9223372036854775808", "-9223372036854775807", false},
    {"-9223372036854775807", "-9223372036854775808", true},
    {"-9223372036854775809", "-1", true},
    {"+9223372036854775807", "9223372036854775807", false},
    // empty texts give no pieces
    {"", "", false},
    {"", "0", false},
    {"0", "", false},
    {"1", "", true},
    {"", "1", false},
    {"", "-1", true},
};

class VersionIsNewer : public testing::TestWithParam<NewerCase> {};

TEST_P(VersionIsNewer, Table) {
  const NewerCase& c = GetParam();
  // The texts are quoted in the message so that blanks, as in " 1" and "1 ", and empty texts can
  // be seen.
  EXPECT_EQ(isNewer(c.a, c.b), c.newer) << '"' << c.a << "\" than \"" << c.b << '"';
}

// The name is built from both texts because one side alone repeats: "1.2" stands on the left in
// more than one row.
INSTANTIATE_TEST_SUITE_P(Version, VersionIsNewer, testing::ValuesIn(kNewerCases),
                         caseNames<NewerCase>([](const NewerCase& c) { return std::string(c.a) + " vs " + c.b; }));

// Checks the reading step by itself. isNewer answers only yes or no, so it cannot show which
// numbers a text was turned into.
struct NumbersCase {
  const char* text;
  std::vector<std::int64_t> numbers;
};
// An unreadable piece keeps its place as 0, so the 3 in "1.x.3" stays third, while an empty piece
// vanishes and the 2 in "1..2" moves up to second.
const NumbersCase kNumbersCases[] = {
    {"1.4.2", {1, 4, 2}},     {"1..2", {1, 2}}, {"", {}},          {"..", {}},
    {"1.x.3", {1, 0, 3}},     {"-5.+6", {-5, 6}}, {"007", {7}},    {"1.2.", {1, 2}},
    {"18446744073709551616", {0}},
};

class VersionNumbers : public testing::TestWithParam<NumbersCase> {};

TEST_P(VersionNumbers, OfAText) {
  const NumbersCase& c = GetParam();
  EXPECT_EQ(shell::versionNumbers(c.text), c.numbers) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Version, VersionNumbers, testing::ValuesIn(kNumbersCases),
                         caseNames<NumbersCase>([](const NumbersCase& c) { return c.text; }));

// Builds a service reply in which a discarded value leaves its member out. A null is written as a
// member, so reply(kAbsent, url) has no "mac" at all, while reply(nullptr, url) has one that holds
// null.
nlohmann::json reply(nlohmann::json mac, nlohmann::json url) {
  nlohmann::json out = nlohmann::json::object();
  if (!mac.is_discarded()) out["mac"] = mac;
  if (!url.is_discarded()) out["url"] = url;
  return out;
}

// Marks a member as absent. JSON null cannot serve for this, because a null member is a case of
// its own in the tests.
const nlohmann::json kAbsent(nlohmann::json::value_t::discarded);

TEST(UpdateDecision, RepliesThatCannotBeUsedAreFailures) {
  const std::string url = "https://quorix.example/download";
  // Errors that came in place of a reply stand beside JSON of the wrong shape: an array, a missing
  // member, a number where text is needed, or an address that does not parse. The version 2 fails
  // for its type alone.
  const APIResult replies[] = {
      APIError{0, "offline", "нет связи"},
      APIError{502, std::nullopt, "ошибка"},
      EncodeError{"no"},
      nlohmann::json::array({"2.0", url}),
      reply(kAbsent, url),
      reply("2.0", kAbsent),
      reply(2, url),
      reply("2.0", 5),
      reply(nullptr, url),
      reply("2.0", ""),
      reply("2.0", "https://quorix.example/a b"),
      reply("2.0", "https://bad%zzescape"),
  };
  for (const APIResult& r : replies) {
    // The second argument marks a silent check. The same bad reply is reported when the user asked
    // for the check and passed over when nobody did.
    EXPECT_EQ(shell::decideUpdate(r, false, "1.0", "").show, Show::failure);
    EXPECT_EQ(shell::decideUpdate(r, true, "1.0", "").show, Show::nothing);
  }
}

// The link goes to the desktop's opener: only a web page qualifies.
TEST(UpdateDecision, OnlyHttpsLinksOrTheServicesOwnAreOffered) {
  // The service itself uses plain http here, so its own links are the exception to the https rule.
  // Scheme, host and port must all agree: port 8081 fails, and so does ftp on the right port.
  const Url service = *Url::parse("http://127.0.0.1:8080");
  struct Case {
    std::string link;
    bool offered;
  } cases[] = {
      {"https://quorix.example/download", true},
      {"HTTPS://quorix.example/x.deb", true},
      {"http://127.0.0.1:8080/download", true},
      {"http://127.0.0.1:8081/download", false},
      {"http://quorix.example/download", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"quorix://open", false},
      {"ftp://127.0.0.1:8080/x", false},
      {"https:///nohost", false},
      {"/download", false},
  };
  for (const auto& c : cases) {
    auto link = Url::parse(c.link);
    // A link can be refused at either step, by the parser or by the rule, and the table does not
    // tell the two apart.
    EXPECT_EQ(link && shell::isSafeDownloadLink(*link, service), c.offered) << c.link;
  }
  // Against the built-in https service nothing but https passes.
  prefs::domain().remove("server");
  // Version 999.0 is far newer than 1.0, so a failure here can come only from the link. The server
  // preference was removed just before, because an http service set there could change which links
  // pass.
  for (std::string link : {"file:///etc/passwd", "http://quorix.example/d", "smb://host/share"})
    EXPECT_EQ(shell::decideUpdate(reply("999.0", link), false, "1.0", "").show, Show::failure) << link;
  EXPECT_EQ(shell::decideUpdate(reply("999.0", "https://quorix.example/d"), false, "1.0", "").show,
            Show::newVersion);
  // The package's own link follows the same rule; an unsafe one is left out.
  auto withPackage = reply("999.0", "https://quorix.example/d");
  withPackage["linux_url"] = "file:///etc/passwd";
  EXPECT_EQ(shell::decideUpdate(withPackage, false, "1.0", "").package, "");
  withPackage["linux_url"] = "https://quorix.example/quorix.deb";
  EXPECT_EQ(shell::decideUpdate(withPackage, false, "1.0", "").package, "https://quorix.example/quorix.deb");
}

TEST(UpdateDecision, NewerOlderAndPostponed) {
  const std::string url = "https://quorix.example/download";
  struct Case {
    const char* name;
    const char* mac;
    bool silent;
    // The version the user postponed, compared as text: "1.5" silences 1.5, but "1.5.0" does not,
    // although isNewer holds the two equal. It counts only for silent checks; a check from the
    // menu shows the update all the same.
    const char* skip;
    Show show;
  };
  const Case cases[] = {
      {"newer, menu", "1.5", false, "", Show::newVersion},
      {"newer, silent", "1.5", true, "", Show::newVersion},
      {"postponed, silent", "1.5", true, "1.5", Show::nothing},
      {"postponed, menu", "1.5", false, "1.5", Show::newVersion},
      {"an older one postponed", "1.5", true, "1.4.9", Show::newVersion},
      {"postponed text differs", "1.5", true, "1.5.0", Show::newVersion},
      {"same, menu", "1.4.2", false, "", Show::upToDate},
      {"same, silent", "1.4.2", true, "", Show::nothing},
      {"older, menu", "1.3", false, "", Show::upToDate},
      {"equal by value, menu", "1.4.2.0", false, "", Show::upToDate},
  };
  for (const Case& c : cases) {
    auto decision = shell::decideUpdate(reply(c.mac, url), c.silent, "1.4.2", c.skip);
    EXPECT_EQ(decision.show, c.show) << c.name;
    // Version and address are compared only when there is an update to offer; for the other
    // outcomes the test makes no demand on them.
    if (c.show == Show::newVersion) {
      EXPECT_EQ(decision.mac, c.mac) << c.name;
      EXPECT_EQ(decision.url, url) << c.name;
    }
  }
  // The Linux package's own address, when it parses.
  auto withPackage = reply("9", url);
  withPackage["linux_url"] = "https://quorix.example/quorix_9_amd64.deb";
  EXPECT_EQ(shell::decideUpdate(withPackage, false, "1", "").package, "https://quorix.example/quorix_9_amd64.deb");
  withPackage["linux_url"] = "https://quorix.example/with space";
  EXPECT_EQ(shell::decideUpdate(withPackage, false, "1", "").package, "");
  // A number in place of the address is treated like a missing member: the package stays empty and
  // no JSON type error escapes.
  withPackage["linux_url"] = 9;
  EXPECT_EQ(shell::decideUpdate(withPackage, false, "1", "").package, "");
  EXPECT_EQ(shell::decideUpdate(reply("9", url), false, "1", "").package, "");
  // Other members are ignored.
  auto extra = reply("9", url);
  extra["linux"] = "1";
  EXPECT_EQ(shell::decideUpdate(extra, true, "0", "").show, Show::newVersion);
}

}  // namespace
