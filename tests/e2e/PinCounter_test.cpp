// The five-try wipe against an unlucky or hostile operator: a preferences folder that cannot
// be written, and a client killed right after a wrong PIN.
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "e2e/Journey.h"
#include "support/PrivateMounts.h"

namespace {

using e2e::Journey;
using e2e::waitFor;

class PinCounter : public Journey {
 protected:
  std::filesystem::path configFolder() const { return home / "home/.config/quorix"; }
  void restartAtThePin() {
    client->stop();
    client->start();
    waitForFocusedField();  // the PIN field
  }
  // No web view is offered until the cabinet runs, so a script gets no answer.
  void expectNoCabinet() {
    client->remove("js.txt");
    ASSERT_TRUE(client->send("js:1\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(client->file("js.txt"));
  }
};

// The counter's folder is read-only (a bind mount the client inherits): no try is compared,
// so neither eight wrong PINs nor the right one gets anywhere, and the counter stays.
TEST_F(PinCounter, AReadOnlyPreferencesFolderOpensNothing) {
  if (!mounts::isolate()) GTEST_SKIP() << "this process may not mount";
  signInWithNewPin("2468");
  client->stop();
  ASSERT_TRUE(mounts::readOnly(configFolder()));
  client->start();
  waitForFocusedField();
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(client->send("type:0000\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));  // the field clears after a refusal
  }
  ASSERT_TRUE(client->send("type:2468\n"));
  expectNoCabinet();
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "token"));
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "pin"));
  EXPECT_EQ(client->preference("pinFailures"), "0");
  mounts::unmount(configFolder());
}

// Killed as soon as the wrong PIN is typed, well within the 0.1 s the comparison takes: the
// try was written down before it, so every such try counts and the fifth wipes the sign-in.
TEST_F(PinCounter, KillingTheClientRightAfterAWrongPinStillCountsIt) {
  signInWithNewPin("2468");
  auto killRightAfter = [&](const std::string& pin) {
    ASSERT_TRUE(client->send("type:" + pin + "\n"));  // back once the client has taken the line
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the moment of the kill
    ::kill(client->pid(), SIGKILL);
  };
  for (int i = 1; i <= 4; ++i) {
    restartAtThePin();
    killRightAfter("0000");
    EXPECT_EQ(client->preference("pinFailures"), std::to_string(i)) << "try " << i;
  }
  restartAtThePin();
  ASSERT_TRUE(client->send("type:0000\n"));  // the fifth in a row
  ASSERT_TRUE(waitFor([&] {
    return !std::filesystem::exists(client->dataDir() / "token") && !std::filesystem::exists(client->dataDir() / "pin");
  }));
  waitForFocusedField();  // the sign-in's address field
  expectNoCabinet();
}

}  // namespace
