/*
 * Drives PinModel through creating, confirming and checking a PIN, with a fake fingerprint reader
 * and a loop whose time the tests move by hand. entered() leaves storing and comparing to a
 * worker, so a test waits until busy() clears and then advances the loop through the timed steps:
 * 0.25 from acceptance to done, 0.5 from a rejection to cleared dots. Wrong tries are counted in
 * the preferences under pinFailures, not in the model, so models made one after another share the
 * count. The fifth wrong try erases PIN and token and reports forgot instead of done.
 */
#include "signin/PinModel.h"

#include <gtest/gtest.h>

#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeBiometrics.h"
#include "support/Language.h"
#include "support/ManualLoop.h"
#include "support/InMemory.h"
#include "support/SignedIn.h"

namespace {

using Mode = PinModel::Mode;

class PinModelTest : public testing::Test {
 protected:
  void SetUp() override {
    loop_ = ManualLoop::install();
    SignedIn::forget();
    // A token is stored so that the tests that use up the tries can see it erased together with
    // the PIN.
    store::save("token", "t");
  }
  // Each call replaces fake_, so it refers to the reader of the latest model. The three counters
  // belong to the fixture and keep adding up across models; a test that loops over cases has to
  // reset done_ itself.
  std::shared_ptr<PinModel> make(bool unlock, bool biometrics = true) {
    fake_ = std::make_shared<FakeBiometrics>(biometrics);
    Platform platform{.fingerprint = fake_, .beep = [this] { ++beeps_; }};
    return PinModel::create(
        unlock, [this] { ++done_; }, [this] { ++forgot_; }, platform);
  }

  // Storing and comparing run on a worker; their outcome is a post to the loop.
  void enter(const std::shared_ptr<PinModel>& model, const std::string& pin) {
    // A failed ASSERT in the wait below leaves only this helper, not the test that called it, so
    // the test goes on to its own checks.
    model->entered(pin);
    while (model->busy()) ASSERT_TRUE(loop_->waitForPost()) << "no outcome from the PIN worker";
  }

  std::shared_ptr<ManualLoop> loop_;
  std::shared_ptr<FakeBiometrics> fake_;
  int done_ = 0, forgot_ = 0, beeps_ = 0;
};

TEST_F(PinModelTest, CreateAndConfirmStoresThePin) {
  struct Case {
    // The stored choice needs both a reader and the switch: with the switch on but no reader,
    // false is written.
    bool available, switchOn, written;
  };
  for (const Case& c : std::vector<Case>{{true, true, true}, {true, false, false}, {false, true, false}}) {
    done_ = 0;
    // Removing the key returns the switch to its default, on, which holds even without a reader.
    prefs::domain().remove("touchID");
    auto model = make(false, c.available);
    EXPECT_EQ(model->mode(), Mode::create);
    EXPECT_TRUE(model->useFingerprint());
    EXPECT_EQ(model->fingerprintAvailable(), c.available);
    model->setUseFingerprint(c.switchOn);
    model->setPin("1357");
    enter(model, "1357");
    EXPECT_EQ(model->mode(), Mode::confirm);
    EXPECT_EQ(model->pin(), "");
    enter(model, "1357");
    EXPECT_EQ(model->state(), FieldState::ok);
    EXPECT_TRUE(store::checkPin("1357"));
    // Presence is checked first because a refusal must be stored as false, not merely be missing.
    ASSERT_TRUE(prefs::domain().object("touchID"));
    EXPECT_EQ(prefs::domain().boolean("touchID"), c.written);
    // The steps of 0.24 and 0.01 bracket the pause: done must not come before 0.25 and must have
    // come at it. The PIN is already stored by then.
    loop_->advance(0.24);
    EXPECT_EQ(done_, 0);
    loop_->advance(0.01);
    EXPECT_EQ(done_, 1);
  }
}

// The accepted PIN is reported at once, the screen's end still after the green pause; a
// rejected one never.
TEST_F(PinModelTest, AcceptanceIsToldBeforeThePause) {
  store::setPin("2468");
  struct Case {
    const char* name;
    bool unlock;
    std::vector<std::string> entries;
    bool fingerprint;
    int accepted;
  };
  for (const Case& c : std::vector<Case>{{"right PIN", true, {"2468"}, false, 1},
                                         {"wrong PIN", true, {"0000"}, false, 0},
                                         {"fingerprint", true, {}, true, 1},
                                         {"new PIN repeated", false, {"1357", "1357"}, false, 1},
                                         {"repeat differs", false, {"1357", "7531"}, false, 0}}) {
    done_ = 0;
    auto model = make(c.unlock);
    // done_ can never be -1, so this start value tells "never accepted" from "accepted while done_
    // was still 0".
    int accepted = 0, doneThen = -1;
    model->onAccepted = [&] {
      ++accepted;
      doneThen = done_;
    };
    for (const std::string& pin : c.entries) enter(model, pin);
    if (c.fingerprint) {
      model->unlockWithFingerprint();
      // The answer takes effect through the loop, so it has to be drained before the result is
      // looked at.
      fake_->answer(true);
      loop_->drain();
    }
    EXPECT_EQ(accepted, c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(doneThen, 0) << c.name;
    }
    loop_->advance(0.24);
    EXPECT_EQ(done_, 0) << c.name;
    loop_->advance(0.01);
    EXPECT_EQ(done_, c.accepted) << c.name;
    EXPECT_EQ(accepted, c.accepted) << c.name;
    // The wrong PIN left a failure counted and the repeated new PIN replaced the stored one; both
    // are put back so that the next case does not depend on the order.
    prefs::domain().set("pinFailures", 0);
    store::setPin("2468");
  }
}

TEST_F(PinModelTest, MismatchStartsOverAndClearsTheDotsLater) {
  auto model = make(false);
  enter(model, "1111");
  model->setPin("2222");
  enter(model, "2222");
  EXPECT_EQ(model->mode(), Mode::create);  // at once
  EXPECT_EQ(model->state(), FieldState::error);
  EXPECT_EQ(model->message(), "ПИН-коды не совпали. Придумайте ещё раз");
  EXPECT_EQ(beeps_, 1);
  // The rejected digits stay visible with the error until 0.5 has passed. The mode has changed
  // already, so the next entry counts as a first PIN.
  EXPECT_EQ(model->pin(), "2222");
  loop_->advance(0.5);
  EXPECT_EQ(model->pin(), "");
  EXPECT_EQ(model->state(), FieldState::normal);
  EXPECT_EQ(model->message(), "ПИН-коды не совпали. Придумайте ещё раз");  // stays
  // The message outlives the error state and goes only when another PIN is entered.
  enter(model, "3333");
  EXPECT_EQ(model->message(), "");
  // After a mismatch and a new first entry nothing is in the store: a PIN is written only once its
  // repeat matches.
  EXPECT_FALSE(store::read("pin"));
  EXPECT_EQ(done_, 0);
}

TEST_F(PinModelTest, WrongPinsCountDownThenTheFifthLeaves) {
  store::setPin("2468");
  auto model = make(true);
  // Five tries are allowed, so the first wrong one leaves 4. Each pass lets the 0.5 run out so
  // that the next error starts from a normal field.
  for (int left : {4, 3, 2, 1}) {
    enter(model, "0000");
    EXPECT_EQ(model->message(), "Неверный ПИН-код. Осталось попыток: " + std::to_string(left));
    EXPECT_EQ(model->state(), FieldState::error);
    loop_->advance(0.5);
  }
  EXPECT_EQ(beeps_, 4);
  enter(model, "0000");
  EXPECT_EQ(forgot_, 1);
  EXPECT_EQ(beeps_, 4);  // no message, no beep
  EXPECT_EQ(model->message(), "Неверный ПИН-код. Осталось попыток: 1");
  EXPECT_FALSE(store::read("pin"));
  EXPECT_FALSE(store::read("token"));
  // The count goes back to 0 along with the erased PIN, or the next PIN would start with its tries
  // used up.
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);
}

TEST_F(PinModelTest, CountContinuesAcrossARestart) {
  store::setPin("2468");
  auto first = make(true);
  enter(first, "0000");
  enter(first, "0000");
  auto restarted = make(true);  // a new model reading the same files
  // Two failures through the first model and one through this one make three of five, hence 2
  // left.
  enter(restarted, "0000");
  EXPECT_EQ(restarted->message(), "Неверный ПИН-код. Осталось попыток: 2");
  enter(restarted, "2468");
  EXPECT_EQ(restarted->state(), FieldState::ok);
  loop_->advance(0.25);
  EXPECT_EQ(done_, 1);
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);
}

TEST_F(PinModelTest, UnusableRecordSaysSoAndIsNotCounted) {
  // This text is no record a PIN can be compared with. The operator cannot be right or wrong
  // against it, so six entries, more than the limit, leave the count at 1 and do not sign out.
  store::save("pin", std::string(47, 'x'));
  prefs::domain().set("pinFailures", 1);
  auto model = make(true);
  for (int i = 0; i < 6; ++i) {
    enter(model, "1234");
    EXPECT_EQ(model->message(), "Сохранённый ПИН-код повреждён. Войдите по почте");
    EXPECT_EQ(model->state(), FieldState::error);
  }
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 1);
  EXPECT_EQ(forgot_, 0);
  // With no PIN able to open, this call is the way off the screen; it reports at once, without the
  // loop being advanced.
  model->forgot();
  EXPECT_EQ(forgot_, 1);
}

TEST_F(PinModelTest, FingerprintSuccessResetsTheCounter) {
  store::setPin("2468");
  auto model = make(true);
  enter(model, "0000");
  enter(model, "0000");
  model->unlockWithFingerprint();
  ASSERT_EQ(fake_->pending.size(), 1u);
  // The text has two parts around a bar: what the finger is asked for, and the way back to typing
  // the PIN.
  EXPECT_EQ(fake_->reasons[0], "разблокировать Quorix|Ввести ПИН-код");
  fake_->answer(true);
  loop_->drain();
  // The fingerprint clears the failures just as the right PIN does, so two earlier mistakes do not
  // shorten a later round.
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);
  EXPECT_EQ(model->state(), FieldState::ok);
  loop_->advance(0.25);
  EXPECT_EQ(done_, 1);
  // A later wrong PIN starts from 4 again.
  auto next = make(true);
  enter(next, "0000");
  EXPECT_EQ(next->message(), "Неверный ПИН-код. Осталось попыток: 4");
}

TEST_F(PinModelTest, FingerprintFailureOrSwitchOffDoesNothing) {
  store::setPin("2468");
  auto model = make(true);
  model->unlockWithFingerprint();
  fake_->answer(false);
  // Going well past both pauses, 0.25 and 0.5, would bring out an effect that was only delayed.
  loop_->advance(1.0);
  EXPECT_EQ(done_, 0);
  EXPECT_EQ(model->state(), FieldState::normal);

  // The same model obeys a switch changed after it was made, so the preference is consulted when
  // the prompt is asked for.
  prefs::domain().set("touchID", false);
  model->unlockWithFingerprint();
  EXPECT_TRUE(fake_->pending.empty());

  prefs::domain().remove("touchID");
  auto without = make(true, false);
  without->unlockWithFingerprint();
  EXPECT_TRUE(fake_->pending.empty());
}

// The reader is asked without waiting: nothing of it shows until it answers, and a prompt
// asked for meanwhile opens then; without a reader none opens.
TEST_F(PinModelTest, FingerprintAnswerArrivesLater) {
  store::setPin("2468");
  for (bool available : {true, false}) {
    fake_ = std::make_shared<FakeBiometrics>(available);
    // Holding the answer keeps the model in the state where it does not yet know whether a reader
    // exists.
    fake_->holdAvailability = true;
    Platform platform{.fingerprint = fake_, .beep = [] {}};
    auto model = PinModel::create(true, [this] { ++done_; }, [this] { ++forgot_; }, platform);
    int changes = 0;
    model->changed.connect([&] { ++changes; });
    EXPECT_FALSE(model->fingerprintAvailable());
    // The request comes too early to open a prompt but is remembered; it opens one only if the
    // reader turns out to be there.
    model->unlockWithFingerprint();
    EXPECT_EQ(fake_->prompts, 0);
    fake_->answerAvailability();
    loop_->drain();
    EXPECT_EQ(model->fingerprintAvailable(), available);
    // An absent reader changes nothing on a screen that already showed none, so only the positive
    // answer fires changed.
    EXPECT_EQ(changes, available ? 1 : 0);
    EXPECT_EQ(fake_->prompts, available ? 1 : 0);
    // The digits still work meanwhile and afterwards.
    enter(model, "2468");
    EXPECT_EQ(model->state(), FieldState::ok);
  }
}

TEST_F(PinModelTest, PendingActionsKeepTheModelAlive) {
  store::setPin("2468");
  std::weak_ptr<PinModel> weak;
  {
    auto model = make(true);
    weak = model;
    enter(model, "0000");
  }
  // The step that clears the dots holds a strong reference, so the model outlives its last outside
  // owner until that step has run. Code that drops a model must not expect it to be gone at once.
  EXPECT_FALSE(weak.expired());
  loop_->advance(0.5);
  EXPECT_TRUE(weak.expired());
}

// Digits typed while a PIN is being compared are not a second try.
TEST_F(PinModelTest, EntriesDuringACheckAreIgnored) {
  store::setPin("2468");
  auto model = make(true);
  // entered() is called directly, since enter() would wait for the outcome and leave no check in
  // progress to interrupt.
  model->entered("0000");
  EXPECT_TRUE(model->busy());
  model->entered("1111");
  model->entered("2222");
  while (model->busy()) ASSERT_TRUE(loop_->waitForPost());
  // One failure and not three: the two later entries were dropped, not queued for after the check.
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 1);
  EXPECT_EQ(model->message(), "Неверный ПИН-код. Осталось попыток: 4");
}

TEST_F(PinModelTest, ACounterAlreadyAtFiveLeavesEvenWithTheRightPin) {
  store::setPin("2468");
  prefs::domain().set("pinFailures", 5);
  auto model = make(true);
  // The stored count is judged as well as the PIN. With 5 already there the right PIN is treated
  // like a fifth wrong one: PIN and token go, and done is not reported.
  enter(model, "2468");
  EXPECT_EQ(forgot_, 1);
  EXPECT_EQ(done_, 0);
  EXPECT_FALSE(store::read("pin"));
  EXPECT_FALSE(store::read("token"));
}

// A folder that refuses writes: the screen says why, and no PIN opens or is kept.
TEST_F(PinModelTest, WritesThatFailAreSaidAndNothingOpens) {
  InMemory disk;
  store::setPin("2468");
  prefs::domain().set("pinFailures", 1);
  const auto config = prefs::domain().file().parent_path();
  // The try has to be recorded before the PIN may open anything, so with this folder refusing
  // writes even the right PIN is turned away. Otherwise tries that leave no trace would be
  // unlimited.
  disk.storage.fail(config, MemoryStorage::Failure::readOnly);
  auto model = make(true);
  enter(model, "2468");
  EXPECT_EQ(model->message(), "ПИН-код не проверен: не удаётся записать попытку в " + config.string() +
                                  ". Освободите место на диске или проверьте права на папку");
  EXPECT_EQ(model->state(), FieldState::error);
  loop_->advance(1.0);
  EXPECT_EQ(done_, 0);
  EXPECT_EQ(beeps_, 1);
  // Healing first means that the next part fails because of the store's folder alone.
  disk.storage.heal();

  disk.storage.fail(store::dir(), MemoryStorage::Failure::readOnly);
  auto create = make(false);
  enter(create, "1357");
  enter(create, "1357");
  // A PIN that could not be stored sends the screen back to the first step, as a mismatch does.
  EXPECT_EQ(create->mode(), Mode::create);
  EXPECT_EQ(create->message(), "Не удалось сохранить ПИН-код в " + store::dir().string() + " и " +
                                   config.string() + ". Освободите место на диске или проверьте права на папки");
  loop_->advance(1.0);
  EXPECT_EQ(done_, 0);
  disk.storage.heal();
  // This is asked after healing, so the refusal shows that no PIN was kept and not that the folder
  // was failing.
  EXPECT_FALSE(store::checkPin("1357"));
}

// The screen went while the key was derived: the try still counts, but nothing answers it.
TEST_F(PinModelTest, AModelThatIsGoneTakesNoOutcome) {
  store::setPin("2468");
  struct Case {
    std::string pin;
    // The right PIN leaves the count at 0 and a wrong one at 1, so the bookkeeping does not depend
    // on the model still being there.
    long long failures;
  };
  for (const Case& c : {Case{"2468", 0}, Case{"0000", 1}}) {
    prefs::domain().set("pinFailures", 0);
    auto model = make(true);
    std::weak_ptr<PinModel> weak = model;
    model->entered(c.pin);
    // This drops the last outside owner while the worker is busy. Unlike the timed steps, a
    // running check does not keep the model alive.
    model.reset();
    // The post marks the end of the worker's job; reading the count earlier could race with it.
    ASSERT_TRUE(loop_->waitForPost()) << c.pin;
    loop_->advance(1);
    EXPECT_TRUE(weak.expired());
    // The sum covers all three signs of an outcome: no done, no forgot and no beep.
    EXPECT_EQ(done_ + forgot_ + beeps_, 0) << c.pin;
    EXPECT_EQ(prefs::domain().integer("pinFailures"), c.failures) << c.pin;
  }
}

TEST_F(PinModelTest, ItsMessagesInBothLanguages) {
  store::setPin("2468");
  for (const char* language : kLanguages) {
    InLanguage text(language);
    // Without this the second language would carry on from the first one's failure and show 3
    // tries left instead of 4.
    prefs::domain().set("pinFailures", 0);
    auto unlock = make(true);
    enter(unlock, "0000");
    EXPECT_EQ(unlock->message(), text("Неверный ПИН-код. Осталось попыток: 4", "Wrong PIN. Tries left: 4"));
    auto create = make(false);
    enter(create, "1111");
    enter(create, "2222");
    EXPECT_EQ(create->message(), text("ПИН-коды не совпали. Придумайте ещё раз", "The PINs did not match. Create one again"));
    // Rejections leave timed steps that hold their models, so passing the 0.5 lets both models go
    // before the next language begins.
    loop_->advance(1);
  }
}

}  // namespace
