#include "store/Pin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/Prefs.h"
#include "store/Store.h"
#include "support/Process.h"

namespace {

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ':';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class PinStore : public testing::Test {
 protected:
  void SetUp() override {
    Store::remove("pin");
    Store::remove("token");
    Prefs::domain().remove("pinFailures");
    Prefs::domain().remove("touchID");
  }
};

TEST_F(PinStore, KeyMatchesAnIndependentPbkdf2) {
  std::string saltBytes;
  for (char c = 0; c < 16; ++c) saltBytes += c;
  for (std::string pin : {"1234", "0000", "٣٤٥٦"}) {
    auto result = runProcess({"/usr/bin/openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                              "pass:" + pin, "-kdfopt", "hexsalt:000102030405060708090a0b0c0d0e0f", "-kdfopt",
                              "iter:200000", "PBKDF2"});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(hex(Store::derive(pin, saltBytes)), result.out.substr(0, result.out.find('\n'))) << pin;
  }
}

TEST_F(PinStore, RecordIsSaltThenKeyAndVerifies) {
  Store::setPin("1234");
  auto first = Store::read("pin");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 48u);
  EXPECT_EQ(first->substr(16), Store::derive("1234", first->substr(0, 16)));
  struct stat st {};
  ASSERT_EQ(::stat((Store::dir() / "pin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Store::setPin("1234");  // a new salt every time
  auto second = Store::read("pin");
  EXPECT_NE(first->substr(0, 16), second->substr(0, 16));
  EXPECT_TRUE(Store::checkPin("1234"));
  EXPECT_FALSE(Store::checkPin("1235"));
  EXPECT_FALSE(Store::checkPin("123"));
}

TEST_F(PinStore, UnusableRecordsNeverCount) {
  Store::save("token", "t");
  Prefs::domain().set("pinFailures", 2);
  for (size_t length : {0, 47, 49, 96}) {
    Store::save("pin", std::string(length, 'x'));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Store::checkPin("1234"));
    EXPECT_EQ(Prefs::domain().integer("pinFailures"), 2) << length;
    EXPECT_TRUE(Store::read("token"));
  }
  Store::remove("pin");
  EXPECT_FALSE(Store::checkPin("1234"));
  EXPECT_EQ(Prefs::domain().integer("pinFailures"), 2);
}

TEST_F(PinStore, FifthWrongPinInARowWipesTheSignIn) {
  Store::save("token", "t");
  Store::setPin("2468");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FALSE(Store::checkPin("1111"));
    EXPECT_EQ(Prefs::domain().integer("pinFailures"), i);
  }
  EXPECT_TRUE(Store::read("pin"));
  EXPECT_TRUE(Store::checkPin("2468"));  // right at 4: reset, no wipe
  EXPECT_EQ(Prefs::domain().integer("pinFailures"), 0);

  for (int i = 0; i < 4; ++i) Store::checkPin("1111");
  // A restart: the counter lives in the preferences file, read anew.
  PrefsDomain fresh(Prefs::domain().file());
  EXPECT_EQ(fresh.integer("pinFailures"), 4);
  EXPECT_FALSE(Store::checkPin("1111"));
  EXPECT_FALSE(Store::read("pin"));
  EXPECT_FALSE(Store::read("token"));
  EXPECT_EQ(Prefs::domain().integer("pinFailures"), 0);
}

TEST_F(PinStore, ConstantTimeEqual) {
  EXPECT_TRUE(Store::constantTimeEqual("", ""));
  EXPECT_TRUE(Store::constantTimeEqual("abc", "abc"));
  EXPECT_FALSE(Store::constantTimeEqual("abc", "abd"));
  EXPECT_FALSE(Store::constantTimeEqual("xbc", "abc"));
  EXPECT_FALSE(Store::constantTimeEqual("abc", "abcd"));
  EXPECT_FALSE(Store::constantTimeEqual(std::string_view("a\0", 2), "a"));
}

TEST_F(PinStore, UseFingerprintDefaultsToTrue) {
  EXPECT_TRUE(Store::useFingerprint());
  Prefs::domain().set("touchID", false);
  EXPECT_FALSE(Store::useFingerprint());
  Prefs::domain().set("touchID", "no");
  EXPECT_TRUE(Store::useFingerprint());
  Prefs::domain().set("touchID", 0);
  EXPECT_TRUE(Store::useFingerprint());
}

}  // namespace
