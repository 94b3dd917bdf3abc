/*
 * Runs the two-step sign-in, address then code, against a scripted loopback service and a clock
 * the tests move by hand. A test scripts the reply for a path, submits, and calls reply() to let
 * the result reach the model through the loop; the script has to come before the submission. The
 * reply to the address carries the challenge, which goes back with the code, and the seconds until
 * a resend. An accepted code reaches logins_ only after a 0.4 s pause, so those tests must also
 * advance the clock.
 */
#include "signin/LoginModel.h"

#include <gtest/gtest.h>


#include "signin/rules/EmailText.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/Loopback.h"
#include "support/ScriptedService.h"
#include "support/ManualLoop.h"

namespace {

using Step = LoginModel::Step;
using nlohmann::json;

const std::string kEmailPath = "/api/app/login/email";
const std::string kCodePath = "/api/app/login/code";

json error(const std::string& code, const std::string& message) { return ScriptedService::error(code, message); }

class LoginModelTest : public testing::Test {
 protected:
  void SetUp() override {
    loopback::isolateProxySettings();
    loop_ = ManualLoop::install();
    // The model is pointed at the scripted service through this preference, written before the
    // model exists. The saved address is removed because a new model would start with it.
    prefs::domain().set("server", service_.origin());
    prefs::domain().remove("email");
    // The callback only records, so tests can check both how often a sign-in is reported and with
    // which token and address.
    model_ = LoginModel::create("", [this](const std::string& token, const std::string& email) {
      logins_.push_back({token, email});
    });
  }
  // A failed ASSERT returns from this helper only, and the calling test runs on to its own checks.
  void reply() { ASSERT_TRUE(loop_->waitForPost()) << "no reply from the loopback service"; }
  // Gets the model to the code step with the given reply to the code request.
  void toCodeStep(const json& emailReply) {
    service_.answer(kEmailPath, 200, emailReply);
    model_->emailEdited("op@example.com");
    model_->submitEmail();
    reply();
    ASSERT_EQ(model_->step(), Step::code);
  }

  // Members are destroyed in reverse order, so the model goes before the loop and the service it
  // uses.
  ScriptedService service_;
  std::shared_ptr<ManualLoop> loop_;
  std::shared_ptr<LoginModel> model_;
  std::vector<std::pair<std::string, std::string>> logins_;
};

TEST(EmailText, CleaningRemovesEveryWhiteSpaceCharacter) {
  struct Case {
    std::string in, out;
  };
  // White space goes wherever it stands, not just at the ends, and that includes line breaks and
  // the Unicode spaces. Nothing else is altered: accented letters and zero width space pass
  // through.
  for (const Case& c : std::vector<Case>{{" op@example.com ", "op@example.com"},
                                         {"o p@ex\tample.c\r\nom\n", "op@example.com"},
                                         {"Op@Example.COM", "Op@Example.COM"},  // case stays
                                         {"a\u00a0b\u2028c\u2029d\u3000e\u0085f\u200ag", "abcdefg"},
                                         {"a \u0301b", "ab"},  // a space with its combining mark
                                         {"é@x.y", "é@x.y"},
                                         {"\u200b", "\u200b"},  // zero width space is not White_Space
                                         {"", ""}})
    EXPECT_EQ(signin::cleanEmail(c.in), c.out) << c.in;
  // The check is loose on purpose of these rows: an @ and a dot suffice, in either order and with
  // nothing around them, while a text lacking one of them fails.
  EXPECT_TRUE(signin::looksLikeEmail("@."));
  EXPECT_TRUE(signin::looksLikeEmail(".x@"));
  EXPECT_FALSE(signin::looksLikeEmail("op.example.com"));
  EXPECT_FALSE(signin::looksLikeEmail("op@example"));
}

TEST_F(LoginModelTest, StartsWithTheLastAddressAndTheNote) {
  prefs::domain().set("email", "last@example.com");
  // A new model is made because the fixture's was created before the address was saved. It needs
  // no sign-in callback, as no code is submitted here.
  auto model = LoginModel::create("Сессия закончилась — войдите снова", nullptr);
  EXPECT_EQ(model->email(), "last@example.com");
  EXPECT_EQ(model->note(), "Сессия закончилась — войдите снова");
  EXPECT_EQ(model->step(), Step::email);
  EXPECT_EQ(model->resendLeft(), 0);
}

TEST_F(LoginModelTest, InvalidAddressIsRejectedWithoutARequest) {
  model_->emailEdited("op.example.com");
  // The refusal comes inside the call, so there is no reply to wait for.
  model_->submitEmail();
  EXPECT_EQ(model_->emailState(), FieldState::error);
  EXPECT_EQ(model_->emailMessage(), "Проверьте адрес почты");
  EXPECT_FALSE(model_->busy());
  EXPECT_TRUE(service_.seen().empty());
  // Any edit clears the red look.
  model_->emailEdited("op@example.com");
  EXPECT_EQ(model_->emailState(), FieldState::normal);
  EXPECT_EQ(model_->emailMessage(), "");
}

TEST_F(LoginModelTest, TypedSpacesDisappearAndTheCleanedAddressIsSent) {
  // Cleaning happens at the edit, not at the submission, so the field itself shows the address
  // without its spaces.
  model_->emailEdited(" op@exa mple.com\n");
  EXPECT_EQ(model_->email(), "op@example.com");
  toCodeStep({{"challenge", "ch-1"}, {"resend_after", 30}});
  auto seen = service_.seen();
  ASSERT_EQ(seen.size(), 1u);
  // Bodies are compared as parsed JSON, so key order and spacing do not matter.
  EXPECT_EQ(json::parse(seen[0].body), (json{{"email", "op@example.com"}}));
  EXPECT_EQ(model_->emailState(), FieldState::ok);
  EXPECT_EQ(model_->challenge(), "ch-1");
  EXPECT_FALSE(model_->busy());
}

TEST_F(LoginModelTest, CountdownStartsFromTheReply) {
  struct Case {
    json reply;
    long long start;
  };
  // Only a whole number is taken as the countdown, and 0 is a valid one. A missing value, 2.5 or
  // the string "5" all fall back to 60.
  for (const Case& c : std::vector<Case>{{{{"challenge", "c"}, {"resend_after", 3}}, 3},
                                         {{{"challenge", "c"}}, 60},
                                         {{{"challenge", "c"}, {"resend_after", 2.5}}, 60},
                                         {{{"challenge", "c"}, {"resend_after", "5"}}, 60},
                                         {{{"challenge", "c"}, {"resend_after", 0}}, 0}}) {
    toCodeStep(c.reply);
    EXPECT_EQ(model_->resendLeft(), c.start) << c.reply;
    // From 3 the clock gives 2, 1, 0. From 0 the loop starts at -1 and is skipped.
    for (long long left = c.start - 1; left >= 0; --left) {
      loop_->advance(1.0);
      EXPECT_EQ(model_->resendLeft(), left);
    }
    // One more second lets the timer find the count below 1 and end. It also makes sure that no
    // timer is left when the next row starts a countdown.
    loop_->advance(1.0);  // below 1: the link shows and the timer ends
    EXPECT_LT(model_->resendLeft(), 1);
    EXPECT_EQ(loop_->activeTimers(), 0u) << c.reply;
  }
}

TEST_F(LoginModelTest, RejectedCodeClearsTheDigitsAndExpiredShowsTheLinkAtOnce) {
  toCodeStep({{"challenge", "ch-1"}, {"resend_after", 30}});
  // Five ticks take 30 to 25. The rejected code below must leave that number alone, so a wrong
  // code does not bring the resend link any sooner.
  loop_->advance(5.0);
  EXPECT_EQ(model_->resendLeft(), 25);

  service_.answer(kCodePath, 400, error("wrong_code", "Неверный код"));
  // Fills in the digits so that their clearing after the rejection can be seen.
  model_->setCode("123456");
  model_->submitCode("123456");
  EXPECT_TRUE(model_->busy());
  reply();
  EXPECT_EQ(model_->code(), "");
  EXPECT_EQ(model_->codeState(), FieldState::error);
  EXPECT_EQ(model_->codeMessage(), "Неверный код");
  EXPECT_EQ(model_->resendLeft(), 25);
  EXPECT_EQ(json::parse(service_.seen().back().body), (json{{"challenge", "ch-1"}, {"code", "123456"}}));

  service_.answer(kCodePath, 410, error("code_expired", "Код устарел — запросите новый"));
  // A second code can be sent because the rejection ended the busy state and kept the code step.
  model_->submitCode("654321");
  reply();
  EXPECT_EQ(model_->resendLeft(), 0);
  EXPECT_EQ(model_->codeMessage(), "Код устарел — запросите новый");
  // The expiry sets the count to 0 but the timer may still be running; its next tick ends it.
  loop_->advance(1.0);
  EXPECT_EQ(loop_->activeTimers(), 0u);
  EXPECT_TRUE(logins_.empty());
}

TEST_F(LoginModelTest, AcceptedCodeSignsInAfterAPause) {
  struct Case {
    json reply;
    std::string token, email;
  };
  // The address in the reply wins, with its letter case kept. If user has no email, or is not an
  // object at all, the typed address is reported.
  for (const Case& c : std::vector<Case>{
           {{{"token", "tok-1"}, {"user", {{"email", "Op@Example.com"}}}}, "tok-1", "Op@Example.com"},
           {{{"token", "tok-2"}, {"user", {{"name", "x"}}}}, "tok-2", "op@example.com"},
           {{{"token", "tok-3"}, {"user", "op"}}, "tok-3", "op@example.com"}}) {
    logins_.clear();
    toCodeStep({{"challenge", "c"}, {"resend_after", 30}});
    service_.answer(kCodePath, 200, c.reply);
    model_->submitCode("111111");
    reply();
    EXPECT_EQ(model_->codeState(), FieldState::ok);
    EXPECT_EQ(model_->codeMessage(), "Код верный");
    // 0.39 s is just short of the pause and the next 0.01 s completes it. The model stays busy
    // throughout, so no other code can be submitted in between.
    loop_->advance(0.39);
    EXPECT_TRUE(logins_.empty());
    EXPECT_TRUE(model_->busy());
    loop_->advance(0.01);
    ASSERT_EQ(logins_.size(), 1u) << c.reply;
    EXPECT_EQ(logins_[0].first, c.token);
    EXPECT_EQ(logins_[0].second, c.email);
    EXPECT_FALSE(model_->busy());
  }
}

// Without a session token there is nothing to sign in with: a proxy's page, a cut-off reply
// or a reply without a usable token stays on the code step with the unexpected-reply text.
TEST_F(LoginModelTest, CodeReplyWithoutAUsableTokenIsNoSignIn) {
  for (const json& body : std::vector<json>{{{"token", 5}, {"user", "op"}},
                                            json::array(),
                                            json::object(),
                                            {{"token", ""}},
                                            {{"token", "a b"}},
                                            {{"token", "t\r\nX: 1"}}}) {
    logins_.clear();
    toCodeStep({{"challenge", "c"}, {"resend_after", 30}});
    // Status 200 throughout, so it is the body alone that decides: a token of the wrong type,
    // missing, empty, or containing a space or line break is refused.
    service_.answer(kCodePath, 200, body);
    model_->submitCode("111111");
    reply();
    EXPECT_EQ(model_->codeState(), FieldState::error) << body;
    EXPECT_EQ(model_->codeMessage(), "Сервер прислал неожиданный ответ. Попробуйте ещё раз") << body;
    // Waits well beyond the 0.4 s pause, so a sign-in that was merely delayed would be caught.
    loop_->advance(1.0);
    EXPECT_TRUE(logins_.empty()) << body;
    EXPECT_FALSE(model_->busy());
  }
}

TEST_F(LoginModelTest, OtherEmailDuringASubmissionDoesNotCancelIt) {
  toCodeStep({{"challenge", "c"}, {"resend_after", 30}});
  service_.answer(kCodePath, 200, {{"token", "t"}});
  model_->submitCode("222222");
  model_->submitCode("333333");  // busy: ignored
  model_->otherEmail();
  EXPECT_EQ(model_->step(), Step::email);
  EXPECT_EQ(loop_->activeTimers(), 0u);  // the countdown stopped where it was
  EXPECT_EQ(model_->resendLeft(), 30);
  reply();
  // The reply to the first code still signs in, although the screen is back on the address step.
  loop_->advance(0.4);
  ASSERT_EQ(logins_.size(), 1u);
  EXPECT_EQ(logins_[0].first, "t");
  // One request for the address and one for the first code; the code submitted while busy sent
  // nothing.
  EXPECT_EQ(service_.seen().size(), 2u);
}

TEST_F(LoginModelTest, FailedResendKeepsItsErrorOnTheEmailFields) {
  toCodeStep({{"challenge", "c"}, {"resend_after", 0}});
  loop_->advance(1.0);
  service_.answer(kEmailPath, 404, error("not_found", "нет"));
  model_->submitEmail();  // the resend link
  reply();
  EXPECT_EQ(model_->step(), Step::code);
  EXPECT_FALSE(model_->busy());
  EXPECT_EQ(model_->emailState(), FieldState::error);
  // The model's own text replaces the "нет" of the reply, whereas a rejected code shows the
  // server's message as sent.
  EXPECT_EQ(model_->emailMessage(), "Такой почты нет в Quorix");
  EXPECT_TRUE(model_->notFound());
  model_->otherEmail();
  EXPECT_EQ(model_->emailMessage(), "");
  EXPECT_EQ(model_->emailState(), FieldState::normal);
  EXPECT_TRUE(model_->notFound());  // the registration offer stays

  // This body is a JSON string with no error object to read, so the message is built from the
  // status number. The new failure also withdraws the registration offer.
  service_.answer(kEmailPath, 502, json("<html>"));
  model_->submitEmail();
  reply();
  EXPECT_EQ(model_->emailMessage(), "Ошибка сервера (502). Попробуйте ещё раз");
  EXPECT_FALSE(model_->notFound());
}

TEST_F(LoginModelTest, SuccessfulResendStartsAFreshCodeStep) {
  toCodeStep({{"challenge", "c1"}, {"resend_after", 1}});
  service_.answer(kCodePath, 400, error("wrong_code", "Неверный код"));
  // A rejected code comes first so that the resend has an error to clear.
  model_->submitCode("000000");
  reply();
  loop_->advance(1.0);
  service_.answer(kEmailPath, 200, {{"challenge", "c2"}, {"resend_after", 45}});
  model_->submitEmail();
  reply();
  // Later codes must go with the new challenge. The 45 below shows that the countdown restarts
  // from the new reply and not from the old one.
  EXPECT_EQ(model_->challenge(), "c2");
  EXPECT_EQ(model_->code(), "");
  EXPECT_EQ(model_->codeState(), FieldState::normal);
  EXPECT_EQ(model_->codeMessage(), "");
  EXPECT_EQ(model_->resendLeft(), 45);
}

TEST_F(LoginModelTest, ObserversHearEveryChange) {
  int changes = 0;
  model_->changed.connect([&] { ++changes; });
  model_->emailEdited("x");
  // Only "at least one" is checked, since a single edit may signal more than once; the exact
  // comparison is kept for the repeated edit.
  EXPECT_GT(changes, 0);
  int before = changes;
  model_->emailEdited("x");  // no change, no redraw
  EXPECT_EQ(changes, before);
}

TEST_F(LoginModelTest, ADroppedModelStopsItsCountdown) {
  toCodeStep({{"challenge", "c"}, {"resend_after", 30}});
  model_.reset();
  EXPECT_EQ(loop_->activeTimers(), 0u);
  // Advancing past several ticks shows that nothing still calls into the destroyed model.
  loop_->advance(5.0);
}

TEST_F(LoginModelTest, ASignInTheShellCouldNotStoreSaysWhy) {
  toCodeStep({{"challenge", "c"}, {"resend_after", 30}});
  service_.answer(kCodePath, 200, {{"token", "t"}});
  model_->submitCode("111111");
  reply();
  loop_->advance(0.4);
  ASSERT_EQ(logins_.size(), 1u);
  // Called after the sign-in was already reported: the green state turns into an error that names
  // the folder, and the cleared code step is ready for another try.
  model_->notStored();
  EXPECT_EQ(model_->codeState(), FieldState::error);
  EXPECT_EQ(model_->codeMessage(), "Не удалось сохранить вход в " + store::dir().string() +
                                       ". Освободите место на диске или проверьте права на папку");
  EXPECT_EQ(model_->code(), "");
  EXPECT_EQ(model_->step(), Step::code);
}

}  // namespace
