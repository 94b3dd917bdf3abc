// The store on a disk that refuses: a read-only folder, a full one, a process killed in the
// middle of a write. Writes say they failed, nothing half-written stays, and the PIN counter
// never gives a try for free. The refusing disk is the in-memory storage; each kind of refusal
// also once on the real disk (a private mount; the kills are real processes).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <set>

#include "base/Files.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/MemoryStorage.h"
#include "support/PrivateMounts.h"

namespace {

namespace fs = std::filesystem;

fs::path prefsFolder() { return prefs::domain().file().parent_path(); }

// On the storage in use: the disk, or the in-memory one.
std::vector<std::string> temporariesIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& name : store::storage().list(folder))
    if (name.find(".tmp-") != std::string::npos) found.push_back(name);
  return found;
}

// A process id that no process has now: a child that has been waited for.
pid_t deadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Where the refusing disk is: the real one through a private mount, or the in-memory storage.
enum class Disk { real, memory };

std::string diskName(const testing::TestParamInfo<Disk>& info) {
  return info.param == Disk::real ? "RealDisk" : "Memory";
}
void PrintTo(Disk disk, std::ostream* out) { *out << (disk == Disk::real ? "the real disk" : "memory"); }

class FailingDisk : public testing::Test {
 protected:
  explicit FailingDisk(Disk disk = Disk::memory) : disk_(disk) {}
  void SetUp() override {
    if (disk_ == Disk::memory) store::useStorage(&memory_);
    else if (!mounts::isolate()) GTEST_SKIP() << "this process may not mount";
    ASSERT_TRUE(store::save("token", "old-token"));
    ASSERT_TRUE(store::setPin("2468"));
  }
  void TearDown() override {
    for (const auto& folder : mounted_) mounts::unmount(folder);
    store::useStorage(nullptr);
  }
  void readOnly(const fs::path& folder) {
    if (disk_ == Disk::memory) return memory_.fail(folder, MemoryStorage::Failure::readOnly);
    ASSERT_TRUE(mounts::readOnly(folder));
    mounted_.push_back(folder);
  }
  // The folder's files stay as they were; nothing more fits.
  void full(const fs::path& folder) {
    if (disk_ == Disk::memory) return memory_.fail(folder, MemoryStorage::Failure::full);
    std::vector<std::pair<fs::path, std::string>> kept;
    for (const auto& name : files::disk().list(folder))
      if (auto bytes = files::read(folder / name)) kept.emplace_back(folder / name, *bytes);
    ASSERT_TRUE(mounts::tiny(folder, 64 * 1024));
    mounted_.push_back(folder);
    for (const auto& [path, bytes] : kept) ASSERT_TRUE(files::writeAtomic(path, bytes, 0600));
    mounts::fill(folder);
  }
  const Disk disk_;
  MemoryStorage memory_;
  std::vector<fs::path> mounted_;
};

// Each kind of failure once on the real disk too.
class StoreFailures : public FailingDisk, public testing::WithParamInterface<Disk> {
 protected:
  StoreFailures() : FailingDisk(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Disks, StoreFailures, testing::Values(Disk::real, Disk::memory), diskName);

TEST_P(StoreFailures, AReadOnlyDataFolderRefusesEveryWriteAndSaysSo) {
  auto record = store::read("pin");
  readOnly(store::dir());
  EXPECT_FALSE(store::save("token", "new-token"));
  EXPECT_FALSE(store::remove("token"));
  EXPECT_FALSE(store::wipe());
  EXPECT_FALSE(store::setPin("1357"));
  EXPECT_EQ(store::read("token"), "old-token");
  EXPECT_EQ(store::read("pin"), record);
  EXPECT_TRUE(store::remove("never-there"));  // nothing to delete is no failure
}

TEST_P(StoreFailures, AFullDataFolderKeepsTheOldFileWholeAndNoTemporary) {
  full(store::dir());
  EXPECT_FALSE(store::save("token", std::string(256 * 1024, 't')));
  EXPECT_EQ(store::read("token"), "old-token");
  EXPECT_TRUE(temporariesIn(store::dir()).empty());
}

// The rest on the in-memory storage alone.
using StoreFailuresInMemory = FailingDisk;

TEST_F(StoreFailuresInMemory, PreferencesThatCannotBeWrittenSaySo) {
  ASSERT_TRUE(prefs::domain().set("email", "op@example.com"));
  readOnly(prefsFolder());
  EXPECT_FALSE(prefs::domain().set("email", "other@example.com"));
  EXPECT_FALSE(prefs::domain().remove("email"));
  EXPECT_TRUE(prefs::domain().set("email", "op@example.com"));  // already so: nothing to write
  EXPECT_EQ(prefs::domain().string("email"), "op@example.com");
}

// With the counter's folder read-only, no try is compared, the right PIN included: a try
// that cannot be counted would be a free one.
TEST_F(StoreFailuresInMemory, ATryThatCannotBeCountedIsNotCompared) {
  ASSERT_TRUE(prefs::domain().set("pinFailures", 2));
  readOnly(prefsFolder());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(store::verifyPin("0000"), store::PinCheck::notCounted);
  EXPECT_EQ(store::verifyPin("2468"), store::PinCheck::notCounted);
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 2);
  EXPECT_TRUE(store::read("pin"));
  EXPECT_TRUE(store::read("token"));
}

TEST_F(StoreFailuresInMemory, ATryOnAFullDiskIsNotCompared) {
  const fs::path folder = prefsFolder();
  ASSERT_TRUE(prefs::domain().set("pinFailures", 1));
  full(folder);
  EXPECT_EQ(store::verifyPin("0000"), store::PinCheck::notCounted);
  EXPECT_EQ(store::verifyPin("2468"), store::PinCheck::notCounted);
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 1);
  EXPECT_TRUE(temporariesIn(folder).empty());
}

TEST_F(StoreFailuresInMemory, APinWhoseCounterCannotBeResetIsNotKept) {
  ASSERT_TRUE(prefs::domain().set("pinFailures", 2));
  readOnly(prefsFolder());
  ASSERT_TRUE(store::remove("pin"));
  EXPECT_FALSE(store::setPin("1357"));
  EXPECT_FALSE(store::read("pin"));
}

// A wipe whose files stay leaves the counter at five, so the next try wipes again and no PIN
// is compared.
TEST_F(StoreFailuresInMemory, AWipeThatCannotDeleteKeepsAskingForIt) {
  ASSERT_TRUE(prefs::domain().set("pinFailures", 4));
  readOnly(store::dir());
  EXPECT_EQ(store::verifyPin("0000"), store::PinCheck::wiped);
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 5);
  EXPECT_EQ(store::verifyPin("2468"), store::PinCheck::wiped);
  EXPECT_TRUE(store::wipeIfExhausted());
}

// A writer that dies mid-write: the old files stay whole, and the next start removes what
// the write left.
TEST_F(StoreFailuresInMemory, TornWritesLeaveTheOldFilesAndGoAtTheNextStart) {
  ASSERT_TRUE(prefs::domain().set("email", "op@example.com"));
  memory_.setTornWriter(deadPid());
  memory_.fail(store::dir(), MemoryStorage::Failure::torn);
  memory_.fail(prefsFolder(), MemoryStorage::Failure::torn);
  EXPECT_FALSE(store::save("token", "new-token"));
  EXPECT_FALSE(prefs::domain().set("email", "other@example.com"));
  EXPECT_EQ(store::read("token"), "old-token");
  EXPECT_EQ(prefs::domain().string("email"), "op@example.com");
  ASSERT_EQ(temporariesIn(store::dir()).size(), 1u);
  ASSERT_EQ(temporariesIn(prefsFolder()).size(), 1u);
  memory_.heal();
  PrefsDomain prefs(prefs::domain().file(), memory_);
  store::Store restarted(store::dir(), memory_, prefs);
  restarted.dir();  // the first access of a new process
  EXPECT_TRUE(temporariesIn(store::dir()).empty());
  EXPECT_TRUE(temporariesIn(prefsFolder()).empty());
  EXPECT_EQ(restarted.readToken(), "old-token");
}

TEST(PinCounter, ACounterAtFiveWipesWithoutComparing) {
  ASSERT_TRUE(store::save("token", "t"));
  ASSERT_TRUE(store::setPin("2468"));
  ASSERT_TRUE(prefs::domain().set("pinFailures", 5));
  EXPECT_EQ(store::verifyPin("2468"), store::PinCheck::wiped);
  EXPECT_FALSE(store::read("pin"));
  EXPECT_FALSE(store::read("token"));
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);
  EXPECT_FALSE(store::wipeIfExhausted());
}

TEST(PinCounter, AWrongTryIsCountedEvenWhenTheCheckerDiesRightAfter) {
  ASSERT_TRUE(store::save("token", "t"));
  ASSERT_TRUE(store::setPin("2468"));
  ASSERT_TRUE(prefs::domain().set("pinFailures", 1));
  for (long long expected : {2, 3}) {
    pid_t child = ::fork();
    if (child == 0) {
      store::verifyPin("0000");
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(prefs::domain().integer("pinFailures"), expected);
  }
}

TEST(PinCounter, AKillDuringACheckLeavesTheCountOldOrNew) {
  ASSERT_TRUE(store::save("token", "t"));
  ASSERT_TRUE(store::setPin("2468"));
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(prefs::domain().set("pinFailures", 1));
    pid_t child = ::fork();
    if (child == 0) {
      store::verifyPin("0000");
      ::_exit(0);
    }
    // Picks the moment of the kill; nothing here measures time.
    timespec pause{0, static_cast<long>(random() % 200000) * 1000};
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto text = files::read(prefs::domain().file());
    ASSERT_TRUE(text && prefs::parseDomain(*text)) << "round " << round;
    long long count = prefs::domain().integer("pinFailures");
    EXPECT_TRUE(count == 1 || count == 2) << count;
  }
}

TEST(Temporaries, StaleOnesGoAtStartAndLiveWritersKeepTheirs) {
  const fs::path data = store::dir(), config = prefsFolder();
  const pid_t dead = deadPid();
  const std::string deadMark = ".tmp-" + std::to_string(dead) + "-1f2e";
  const std::string ownMark = ".tmp-" + std::to_string(::getpid()) + "-abc";
  std::vector<fs::path> stale{data / ("token" + deadMark), data / ("pin" + deadMark),
                              prefs::domain().file().string() + deadMark};
  std::vector<fs::path> kept{data / ("token" + ownMark), data / "token.tmp-1-ff",  // pid 1 lives
                             data / "notes.tmp-x", data / "token.tmp-12-",
                             config / ("other.json" + deadMark)};  // not the preferences file's
  fs::create_directories(config);
  for (const auto& p : stale) ASSERT_TRUE(files::writeAtomic(p, "secret", 0600));
  for (const auto& p : kept) ASSERT_TRUE(files::writeAtomic(p, "x", 0600));
  store::removeStaleTemporaries();
  for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
  for (const auto& p : kept) fs::remove(p);
}

// A writer killed at random moments, again and again: the file is always one whole version,
// and what the kills leave behind is gone after the next start.
TEST(Temporaries, KilledWritersLeaveWholeFilesAndNothingAfterARestart) {
  const std::string a(64 * 1024, 'a'), b(48 * 1024, 'b');
  ASSERT_TRUE(store::save("token", a));
  ASSERT_TRUE(prefs::domain().set("email", "a@example.com"));
  std::mt19937 random(11);
  int interrupted = 0;
  for (int round = 0; round < 150; ++round) {
    pid_t child = ::fork();
    if (child == 0) {
      for (int i = 0;; ++i) {
        store::save("token", i % 2 ? a : b);
        prefs::domain().set("email", i % 2 ? "a@example.com" : "b@example.com");
      }
    }
    timespec pause{0, static_cast<long>(random() % 3000) * 1000};  // the moment of the kill
    ::nanosleep(&pause, nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto token = store::read("token");
    ASSERT_TRUE(token && (*token == a || *token == b)) << "round " << round << ": "
                                                       << (token ? token->size() : 0) << " bytes";
    auto text = files::read(prefs::domain().file());
    auto values = text ? prefs::parseDomain(*text) : std::nullopt;
    ASSERT_TRUE(values) << "round " << round;
    std::string email = values->value("email", "");
    EXPECT_TRUE(email == "a@example.com" || email == "b@example.com") << email;
    interrupted += !temporariesIn(store::dir()).empty() || !temporariesIn(prefsFolder()).empty();
  }
  // The restart: a new process's first access to the data folder runs this sweep.
  pid_t restart = ::fork();
  if (restart == 0) {
    store::removeStaleTemporaries();
    ::_exit(0);
  }
  ::waitpid(restart, nullptr, 0);
  EXPECT_TRUE(temporariesIn(store::dir()).empty());
  EXPECT_TRUE(temporariesIn(prefsFolder()).empty());
  EXPECT_EQ(store::read("token")->size() % (16 * 1024), 0u);
  RecordProperty("interrupted", interrupted);
}

}  // namespace
