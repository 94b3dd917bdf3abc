/*
 * Checks the stored PIN record and the count of wrong tries, which live in two places: the record
 * is the store's "pin" file, the count is "pinFailures" in the preferences. setPin writes a salt
 * and the key derived from it, and checkPin derives again from the stored salt and compares. A
 * wrong try raises the count, a right one clears it, and the fifth wrong one in a row deletes PIN
 * and token.
 */
#include "store/Pin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/Prefs.h"
#include "store/Store.h"
#include "support/Process.h"
#include "support/SignedIn.h"

namespace {

// Writes bytes the way openssl prints a derived key, in upper-case pairs joined by colons: 0x0a
// 0xff becomes "0A:FF". The unsigned char matters, since a negative char shifted right would index
// before the digits.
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
    SignedIn::forget();
  }
};

TEST_F(PinStore, KeyMatchesAnIndependentPbkdf2) {
  std::string saltBytes;
  // Bytes 0 to 15, the same salt as the hexsalt text given to openssl below.
  for (char c = 0; c < 16; ++c) saltBytes += c;
  // The last PIN has four non-ASCII digits of two UTF-8 bytes each, so the key must come from the
  // text's eight bytes, not from digit values.
  for (std::string pin : {"1234", "0000", "٣٤٥٦"}) {
    auto result = runProcess({"/usr/bin/openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                              "pass:" + pin, "-kdfopt", "hexsalt:000102030405060708090a0b0c0d0e0f", "-kdfopt",
                              "iter:200000", "PBKDF2"});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(hex(store::derive(pin, saltBytes)), result.out.substr(0, result.out.find('\n'))) << pin;
  }
}

TEST_F(PinStore, RecordIsSaltThenKeyAndVerifies) {
  store::setPin("1234");
  auto first = store::read("pin");
  ASSERT_TRUE(first);
  // 16 bytes of salt and 32 of key.
  ASSERT_EQ(first->size(), 48u);
  EXPECT_EQ(first->substr(16), store::derive("1234", first->substr(0, 16)));
  struct stat st {};
  ASSERT_EQ(::stat((store::dir() / "pin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  store::setPin("1234");  // a new salt every time
  auto second = store::read("pin");
  EXPECT_NE(first->substr(0, 16), second->substr(0, 16));
  EXPECT_TRUE(store::checkPin("1234"));
  EXPECT_FALSE(store::checkPin("1235"));
  EXPECT_FALSE(store::checkPin("123"));
}

TEST_F(PinStore, UnusableRecordsNeverCount) {
  store::save("token", "t");
  prefs::domain().set("pinFailures", 2);
  // The lengths are empty, one short of 48, one over, and double, so a record must fit exactly to
  // be used.
  for (size_t length : {0, 47, 49, 96}) {
    store::save("pin", std::string(length, 'x'));
    // Starting from 2, the third counted try would reach five and wipe the token. Six tries that
    // leave both alone show that none was counted.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(store::checkPin("1234"));
    EXPECT_EQ(prefs::domain().integer("pinFailures"), 2) << length;
    EXPECT_TRUE(store::read("token"));
  }
  store::remove("pin");
  EXPECT_FALSE(store::checkPin("1234"));
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 2);
}

TEST_F(PinStore, FifthWrongPinInARowWipesTheSignIn) {
  store::save("token", "t");
  store::setPin("2468");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FALSE(store::checkPin("1111"));
    EXPECT_EQ(prefs::domain().integer("pinFailures"), i);
  }
  EXPECT_TRUE(store::read("pin"));
  EXPECT_TRUE(store::checkPin("2468"));  // right at 4: reset, no wipe
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);

  for (int i = 0; i < 4; ++i) store::checkPin("1111");
  // A restart: the counter lives in the preferences file, read anew.
  PrefsDomain fresh(prefs::domain().file());
  EXPECT_EQ(fresh.integer("pinFailures"), 4);
  EXPECT_FALSE(store::checkPin("1111"));
  EXPECT_FALSE(store::read("pin"));
  EXPECT_FALSE(store::read("token"));
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);
}

TEST_F(PinStore, ConstantTimeEqual) {
  EXPECT_TRUE(store::constantTimeEqual("", ""));
  EXPECT_TRUE(store::constantTimeEqual("abc", "abc"));
  EXPECT_FALSE(store::constantTimeEqual("abc", "abd"));
  EXPECT_FALSE(store::constantTimeEqual("xbc", "abc"));
  EXPECT_FALSE(store::constantTimeEqual("abc", "abcd"));
  // The first view holds two bytes, the second a NUL, so a comparison that stops at NUL would
  // wrongly call them equal.
  EXPECT_FALSE(store::constantTimeEqual(std::string_view("a\0", 2), "a"));
}

TEST_F(PinStore, UseFingerprintDefaultsToTrue) {
  EXPECT_TRUE(store::useFingerprint());
  prefs::domain().set("touchID", false);
  EXPECT_FALSE(store::useFingerprint());
  // Only a stored boolean false turns the fingerprint off. A text or a number, even 0, leaves the
  // default of true.
  prefs::domain().set("touchID", "no");
  EXPECT_TRUE(store::useFingerprint());
  prefs::domain().set("touchID", 0);
  EXPECT_TRUE(store::useFingerprint());
}

}  // namespace
