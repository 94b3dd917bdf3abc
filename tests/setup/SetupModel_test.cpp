// The setup's steps, its poll on the manual clock and its buttons, against fake platform parts.
#include <gtest/gtest.h>

#include "setup/SetupModel.h"
#include "store/Prefs.h"
#include "support/FakeAutostart.h"
#include "support/FakeNotifications.h"
#include "support/ManualLoop.h"

namespace {

using Step = SetupModel::Step;
using Status = NotificationStatus;

class SetupModelTest : public testing::Test {
 protected:
  // The preference outlives a model, so it is removed to make each test start as if launch at
  // login had not been asked about.
  void SetUp() override { prefs::domain().remove("launchAsked"); }

  // Turns the callback form of the check into a plain return value by draining the loop. An empty
  // result means that no step is needed.
  std::optional<Step> needed() {
    // Two levels are needed: the outer optional tells whether the callback ran at all, the inner
    // one is its answer, which may itself be "no step".
    std::optional<std::optional<Step>> answer;
    SetupModel::needed(platform(), [&](std::optional<Step> step) { answer = step; });
    EXPECT_FALSE(answer) << "answered inside the call";
    loop->drain();
    EXPECT_TRUE(answer) << "no answer";
    // If the callback never ran, the failure is already recorded above and this returns an empty
    // step rather than reading an empty optional.
    return answer.value_or(std::nullopt);
  }
  // Reads the fixture's members at the time of the call, so a test that replaces notifications has
  // to do it before make().
  Platform platform() { return {.notifications = notifications, .autostart = autostart}; }
  std::shared_ptr<SetupModel> make(Step step) {
    return SetupModel::create(step, [this] { ++done; }, platform());
  }

  // Members are initialised in this order, so the manual loop is installed before the fakes exist
  // and before any model posts to it.
  std::shared_ptr<ManualLoop> loop = ManualLoop::install();
  std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
  std::shared_ptr<FakeAutostart> autostart = std::make_shared<FakeAutostart>();
  int done = 0;
};

TEST_F(SetupModelTest, NeededNamesTheFirstStepStillNeeded) {
  struct Case {
    Status status;
    bool launchAsked, launchOn;
    std::optional<Step> step;
  };
  // Notifications come first: denied gives that step even with launch both asked and on. Once they
  // are allowed, the launch step is needed only if it was neither asked about nor already on.
  // Provisional counts as allowed here, ephemeral does not.
  const Case cases[] = {
      {Status::authorized, true, false, std::nullopt},
      {Status::authorized, false, true, std::nullopt},
      {Status::authorized, false, false, Step::launch},
      {Status::provisional, false, false, Step::launch},
      {Status::provisional, true, false, std::nullopt},
      {Status::denied, true, true, Step::notifications},
      {Status::notDetermined, true, false, Step::notifications},
      {Status::ephemeral, false, false, Step::notifications},
  };
  for (const Case& c : cases) {
    notifications->current = c.status;
    // Every row writes both launch inputs, since the values of the row before would otherwise
    // carry over.
    prefs::domain().set("launchAsked", c.launchAsked);
    autostart->on = c.launchOn;
    EXPECT_EQ(needed(), c.step) << static_cast<int>(c.status) << " asked " << c.launchAsked << " on " << c.launchOn;
  }
}

TEST_F(SetupModelTest, TheNotificationsStepChecksAtOnceThenEveryOneAndAHalfSeconds) {
  notifications->current = Status::denied;
  auto model = make(Step::notifications);
  // The status is already denied, but the model learns of it only when the posted answer is
  // delivered.
  EXPECT_FALSE(model->denied());
  loop->drain();  // the first check, without any time passing
  EXPECT_EQ(notifications->checks, 1);
  EXPECT_TRUE(model->denied());

  // Ephemeral is not allowed and not denied either.
  notifications->current = Status::ephemeral;
  // The two advances bracket the interval: at 1.4 s there is no second check and the old answer
  // still stands, and 0.1 s later, at 1.5 s, the check runs.
  loop->advance(1.4);
  EXPECT_EQ(notifications->checks, 1);
  EXPECT_TRUE(model->denied());
  loop->advance(0.1);
  EXPECT_EQ(notifications->checks, 2);
  EXPECT_FALSE(model->denied());
  EXPECT_EQ(model->step(), Step::notifications);

  // Switched on in the settings: the next poll moves on to the launch step; polling goes on
  // but no longer asks.
  notifications->current = Status::authorized;
  loop->advance(1.5);
  EXPECT_EQ(model->step(), Step::launch);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(model->timer()->active());
  // Ten more intervals pass without a check. The three counted are those at 0, 1.5 and 3 seconds.
  loop->advance(15);
  EXPECT_EQ(notifications->checks, 3);
  EXPECT_EQ(done, 0);
}

TEST_F(SetupModelTest, AllowedWithNothingMoreToAskEndsTheSetup) {
  struct Case {
    Status status;
    bool launchAsked, launchOn;
  };
  // The two rows cover the two ways in which the launch step can be unnecessary: already asked
  // about, or already on.
  for (const Case& c : {Case{Status::authorized, true, false}, Case{Status::provisional, false, true}}) {
    done = 0;
    notifications->current = c.status;
    prefs::domain().set("launchAsked", c.launchAsked);
    autostart->on = c.launchOn;
    auto model = make(Step::notifications);
    loop->drain();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(model->timer()->active());
    // The setup ends straight from the notifications step and does not pass through the launch
    // step on its way.
    EXPECT_EQ(model->step(), Step::notifications);
  }
}

TEST_F(SetupModelTest, TheLaunchStepDoesNotAsk) {
  auto model = make(Step::launch);
  loop->drain();
  EXPECT_EQ(notifications->checks, 0);
  EXPECT_TRUE(model->timer()->active());
  // Three seconds span two poll intervals, so a poll that still asked would show in the count.
  loop->advance(3);
  EXPECT_EQ(notifications->checks, 0);
  EXPECT_EQ(done, 0);
}

TEST_F(SetupModelTest, AllowButtonRequestsOrOpensTheSettingsOnceDenied) {
  struct Case {
    const char* name;
    bool granted;
    Step step;
    bool denied;
  };
  for (const Case& c : {Case{"granted", true, Step::launch, false}, Case{"refused", false, Step::notifications, true}}) {
    // A new fake for each row: a request changes the fake's status and counters, and the refused
    // row must not begin with the permission the granted row left.
    notifications = std::make_shared<FakeNotifications>();
    notifications->prompt = c.granted;
    auto model = make(Step::notifications);
    // The first check finds the status undetermined, which neither moves the step nor marks it
    // denied, so the button still leads to a request.
    loop->drain();
    model->allowNotifications();
    loop->drain();
    EXPECT_EQ(notifications->requests, 1) << c.name;
    EXPECT_EQ(model->step(), c.step) << c.name;
    EXPECT_EQ(model->denied(), c.denied) << c.name;
    EXPECT_EQ(notifications->settingsOpened, 0) << c.name;
  }
  // Denied: the button only opens the settings; the poll notices the change.
  notifications = std::make_shared<FakeNotifications>();
  notifications->current = Status::denied;
  auto model = make(Step::notifications);
  // The button goes by what the model has learned, so the denied answer has to be delivered before
  // it is pressed.
  loop->drain();
  ASSERT_TRUE(model->denied());
  model->allowNotifications();
  loop->drain();
  EXPECT_EQ(notifications->settingsOpened, 1);
  EXPECT_EQ(notifications->requests, 0);
  notifications->current = Status::authorized;
  loop->advance(1.5);
  EXPECT_EQ(model->step(), Step::launch);
}

TEST_F(SetupModelTest, EnablingLaunchAtLogin) {
  auto model = make(Step::launch);
  // Success is handled inside the call: the preference, the end of the setup and the stopped timer
  // are checked without running the loop.
  model->enableLaunch();
  EXPECT_TRUE(autostart->on);
  EXPECT_TRUE(prefs::domain().boolean("launchAsked"));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(model->timer()->active());
  EXPECT_EQ(autostart->settingsOpened, 0);
}

TEST_F(SetupModelTest, AFailedEnableShowsTheAdviceAndStays) {
  autostart->fails = true;
  auto model = make(Step::launch);
  int changes = 0;
  // Connected after creation, so the count covers only what the failed enable changes.
  model->changed.connect([&] { ++changes; });
  model->enableLaunch();
  EXPECT_EQ(model->message(),
            "Не получилось включить. Добавьте Quorix в «Автозапуск» в настройках системы.");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(autostart->settingsOpened, 1);
  // Asks whether a value exists at all, not whether it is true: a failed enable writes nothing, so
  // the question can be put again.
  EXPECT_FALSE(prefs::domain().object("launchAsked"));
  EXPECT_EQ(model->step(), Step::launch);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(model->timer()->active());
}

TEST_F(SetupModelTest, NotNowIsNeverAskedAgain) {
  notifications->current = Status::authorized;
  ASSERT_EQ(needed(), Step::launch);
  auto model = make(Step::launch);
  // Putting off the launch step ends the setup and records that it was asked, without touching the
  // autostart service.
  model->skip();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(model->timer()->active());
  EXPECT_FALSE(autostart->on);
  // A restart: the model is gone, the preference stays.
  model.reset();
  EXPECT_EQ(needed(), std::nullopt);
  // Notifications switched off later still bring their step back.
  notifications->current = Status::denied;
  EXPECT_EQ(needed(), Step::notifications);
}

TEST_F(SetupModelTest, WithoutAServiceTheStepSaysSoAndMayBePutOff) {
  notifications->current = Status::noService;
  EXPECT_EQ(needed(), Step::notifications);
  auto model = make(Step::notifications);
  model->skip();  // not offered before the check has found no service
  EXPECT_EQ(model->step(), Step::notifications);
  loop->drain();
  EXPECT_TRUE(model->noService());
  EXPECT_FALSE(model->denied());
  EXPECT_EQ(notifications->requests, 0);

  // Now that the missing service is known, the same call takes effect. It goes to the launch step
  // instead of ending, because launchAsked is still unset.
  model->skip();
  EXPECT_TRUE(model->postponed());
  EXPECT_EQ(model->step(), Step::launch);  // launch at login is still to be asked
  EXPECT_EQ(done, 0);

  // Put off, the step stays away while no service appears; a service counts as granted.
  std::optional<std::optional<Step>> answer;
  // The last argument says that the notifications step was put off. With it, a missing service no
  // longer holds that step back, and the launch question is next.
  SetupModel::needed(platform(), [&](std::optional<Step> step) { answer = step; }, true);
  loop->drain();
  // The fallback is deliberately a wrong answer, so a callback that never ran fails the
  // comparison.
  EXPECT_EQ(answer.value_or(Step::notifications), Step::launch);
  prefs::domain().set("launchAsked", true);
  // The earlier answer is not cleared, but it was the launch step, so a stale value cannot pass
  // for the expected "no step".
  SetupModel::needed(platform(), [&](std::optional<Step> step) { answer = step; }, true);
  loop->drain();
  EXPECT_EQ(answer.value_or(Step::notifications), std::nullopt);
  notifications->current = Status::authorized;
  EXPECT_EQ(needed(), std::nullopt);
  // Not put off, or denied with a service there: the step comes back.
  notifications->current = Status::noService;
  EXPECT_EQ(needed(), Step::notifications);
  notifications->current = Status::denied;
  // Being put off excuses only a missing service: a status of denied brings the step back in spite
  // of the flag.
  SetupModel::needed(platform(), [&](std::optional<Step> step) { answer = step; }, true);
  loop->drain();
  EXPECT_EQ(answer.value_or(std::nullopt), Step::notifications);
}

TEST_F(SetupModelTest, AServiceThatComesUpMovesTheCardOnByItself) {
  notifications->current = Status::noService;
  // With launch already asked about, allowed notifications leave nothing to do, so the move shows
  // as the end of the setup.
  prefs::domain().set("launchAsked", true);
  auto model = make(Step::notifications);
  loop->drain();
  ASSERT_TRUE(model->noService());
  notifications->current = Status::authorized;
  loop->advance(SetupModel::kPollSeconds);
  loop->drain();
  EXPECT_EQ(done, 1);
  // The step was passed because permission appeared, not because it was skipped, so it is not
  // marked as put off.
  EXPECT_FALSE(model->postponed());
}

TEST_F(SetupModelTest, ObserversSeeEveryChange) {
  notifications->current = Status::denied;
  auto model = make(Step::notifications);
  int changes = 0;
  // Creation only posts the first check, so an observer connected here still sees its result.
  model->changed.connect([&] { ++changes; });
  loop->drain();
  EXPECT_EQ(changes, 1);  // denied
  loop->advance(1.5);
  EXPECT_EQ(changes, 1);  // the same again is no change
  notifications->current = Status::authorized;
  loop->advance(1.5);
  EXPECT_EQ(changes, 2);  // the step
}

TEST_F(SetupModelTest, AStoppedOrDroppedModelDoesNothingMore) {
  auto stopped = make(Step::notifications);
  stopped->timer()->cancel();  // the shell stopped the cabinet
  loop->drain();
  // The count is taken after draining, so a check already begun when the timer was cancelled is
  // not held against it. The ten seconds after would fit six polls.
  int checks = notifications->checks;
  loop->advance(10);
  EXPECT_EQ(notifications->checks, checks);

  // Dropped with a check on its way: the answer finds nobody.
  notifications->current = Status::authorized;
  // With everything allowed and asked, an answer reaching the dropped model would end the setup,
  // so done staying 0 shows that none did.
  prefs::domain().set("launchAsked", true);
  auto dropped = make(Step::notifications);
  dropped.reset();
  loop->drain();
  loop->advance(10);
  EXPECT_EQ(done, 0);
  // Covers both models: the stopped one is still held here, the dropped one is gone, and neither
  // leaves a timer behind.
  EXPECT_EQ(loop->activeTimers(), 0u);
}

}  // namespace
