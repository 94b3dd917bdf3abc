/*
 * Drives the popup's model without any window: which message is on the card, whether the reply row
 * is open, its text, its error and the queue of messages that wait. Messages go in through show(),
 * hold() or showFailedReply(); a reply leaves through onReply, and its result comes back through
 * replied(). The central rule is that text typed in the open row and not yet sent keeps the card,
 * so newer messages queue behind it; otherwise they replace it.
 */
#include "alerts/PopupModel.h"

#include <gtest/gtest.h>

namespace {

// Three different ids, so the model treats them as three conversations.
const IncomingMessage kFirst{"m1", "t1", "Анна", "shop.example", "Здравствуйте", false};
const IncomingMessage kSecond{"m2", "t2", "Борис", "shop.example", "Есть доставка?", true};
const IncomingMessage kThird{"m3", "t3", "Вера", "shop.example", "Когда откроетесь?", false};

// The handler only records what was sent and never answers, so a test plays the service itself by
// calling replied().
struct PopupModelTest : testing::Test {
  void SetUp() override {
    model.onReply = [this](const IncomingMessage& m, const std::string& text) { replies.push_back({m.id, text}); };
  }
  PopupModel model;
  std::vector<std::pair<std::string, std::string>> replies;
};

TEST_F(PopupModelTest, ANewMessageWhileTypingReturnsToCompact) {
  model.show(kFirst);
  model.setQuick(true);
  model.setText("Добрый день");
  // The text is sent and fails before the next message comes; unsent text would hold the card and
  // make kSecond wait.
  model.send(kFirst);
  model.replied(false, std::string("Сеть недоступна"));
  model.show(kSecond);
  EXPECT_EQ(model.message(), kSecond);
  EXPECT_FALSE(model.quick());
  EXPECT_EQ(model.text(), "");
  EXPECT_EQ(model.error(), "");
  EXPECT_FALSE(model.sending());
  // The same content again still resets.
  model.setQuick(true);
  // Connected after setQuick(), so only the signals that show() causes are counted.
  int redraws = 0;
  model.changed.connect([&] { ++redraws; });
  model.show(kSecond);
  EXPECT_FALSE(model.quick());
  EXPECT_GT(redraws, 0);
}

TEST_F(PopupModelTest, BlankTextsAndASecondReturnSendNothing) {
  model.show(kFirst);
  model.setQuick(true);
  // A text of nothing but spaces, tabs and line breaks is refused, and the refusal must not leave
  // the model in its sending state.
  for (std::string blank : {"", "   ", " \n\t\n "}) {
    model.setText(blank);
    EXPECT_FALSE(model.send(kFirst));
  }
  EXPECT_FALSE(model.sending());
  model.setText("  Отвечаю сейчас \n");
  EXPECT_TRUE(model.send(kFirst));
  EXPECT_FALSE(model.send(kFirst));  // Return again while sending
  // Only the first of the two sends reached the handler, with the spaces and the line break around
  // the text trimmed off.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, "m1");
  EXPECT_EQ(replies[0].second, "Отвечаю сейчас");
  EXPECT_TRUE(model.sending());
}

TEST_F(PopupModelTest, ResultsOfReplies) {
  struct Case {
    bool ok;
    std::optional<std::string> message;
    bool hidden;
    std::string error;
  };
  // With no message a failure shows the default text, while an empty message is kept as it is and
  // shows nothing. Success takes the message off the card, here with none waiting to follow.
  for (const Case& c : std::vector<Case>{{true, std::nullopt, true, ""},
                                         {false, std::string("Диалог закрыт"), false, "Диалог закрыт"},
                                         {false, std::nullopt, false, "Не удалось отправить"},
                                         {false, std::string(""), false, ""}}) {
    model.show(kFirst);
    model.setQuick(true);
    model.setText("текст");
    model.send(kFirst);
    EXPECT_EQ(model.replied(c.ok, c.message), c.hidden);
    EXPECT_FALSE(model.sending());
    EXPECT_EQ(model.message().has_value(), !c.hidden);
    EXPECT_EQ(model.error(), c.error);
    EXPECT_TRUE(model.quick());
    EXPECT_EQ(model.text(), "текст");  // kept for another try
  }
}

// replied() is not tied to the message that was sent: it acts on whatever card is up. A failure
// for kFirst puts its error on kSecond, and a success then clears kSecond away.
TEST_F(PopupModelTest, ALateResultAppliesToTheNewerMessage) {
  model.show(kFirst);
  model.setQuick(true);
  model.setText("раз");
  model.send(kFirst);
  model.show(kSecond);
  model.replied(false, std::string("ошибка"));
  EXPECT_EQ(model.message(), kSecond);
  EXPECT_EQ(model.error(), "ошибка");
  model.replied(true, std::nullopt);
  EXPECT_FALSE(model.message());
}

// The waiting queue: typed text is never thrown away by a newer message.
struct PopupQueueTest : PopupModelTest {
  // The order matters: a message that replaces the card closes the row and empties the text, so
  // both are set after show(). The card must not be holding another text, or `m` would only join
  // the queue.
  void typing(const IncomingMessage& m, const std::string& text) {
    model.show(m);
    model.setQuick(true);
    model.setText(text);
  }
  // The ids in the order in which next() will bring them up.
  std::vector<std::string> waitingIds() const {
    std::vector<std::string> ids;
    for (const auto& m : model.waiting()) ids.push_back(m.id);
    return ids;
  }
};

TEST_F(PopupQueueTest, NewerMessagesWaitInOrderWhileTheRowHoldsText) {
  typing(kFirst, "Добрый день, Анна");
  EXPECT_TRUE(model.holding());
  EXPECT_EQ(model.show(kSecond), PopupModel::Shown::waiting);
  EXPECT_EQ(model.show(kThird), PopupModel::Shown::waiting);
  EXPECT_EQ(model.message(), kFirst);
  EXPECT_TRUE(model.quick());
  EXPECT_EQ(model.text(), "Добрый день, Анна");
  EXPECT_EQ(waitingIds(), (std::vector<std::string>{"m2", "m3"}));

  // The send goes to the visitor the text was typed for; success brings the next one.
  ASSERT_TRUE(model.send(*model.message()));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], (std::pair<std::string, std::string>{"m1", "Добрый день, Анна"}));
  // A successful reply moves the queue by itself: m2 comes onto the card, compact and with no
  // text, and m3 is left waiting.
  EXPECT_TRUE(model.replied(true, std::nullopt));
  EXPECT_EQ(model.message(), kSecond);
  EXPECT_FALSE(model.quick());
  EXPECT_EQ(model.text(), "");
  EXPECT_EQ(waitingIds(), (std::vector<std::string>{"m3"}));

  // Closing (or «Позже») brings the last one, then nothing.
  EXPECT_TRUE(model.next());
  EXPECT_EQ(model.message(), kThird);
  // With nothing left to bring up, next() returns false and also empties the card.
  EXPECT_FALSE(model.next());
  EXPECT_FALSE(model.message());
}

TEST_F(PopupQueueTest, BlankTextOrAClosedRowHoldsNothing) {
  model.show(kFirst);
  EXPECT_FALSE(model.holding());
  model.setQuick(true);
  // Blank text holds nothing even with the row open, so the next message may replace it.
  model.setText("  \n ");
  EXPECT_FALSE(model.holding());
  EXPECT_EQ(model.show(kSecond), PopupModel::Shown::replaced);
  EXPECT_EQ(model.message(), kSecond);
  // Text alone is not enough either: the row was closed when kSecond replaced the card, and text
  // in a closed row does not hold.
  model.setText("текст без открытой строки");
  EXPECT_FALSE(model.holding());  // the row is closed after a new message
  EXPECT_EQ(model.show(kThird), PopupModel::Shown::replaced);
  EXPECT_TRUE(model.waiting().empty());
}

TEST_F(PopupQueueTest, OnceASendWasTriedANewMessageReplacesTheCard) {
  // The first pass shows the new message while the send is still under way, the second after it
  // has failed.
  for (bool failed : {false, true}) {
    // Each pass starts from an empty card and queue, whatever the pass before left.
    model.clear();
    typing(kFirst, "раз");
    model.send(kFirst);
    EXPECT_FALSE(model.holding()) << "sending";
    if (failed) {
      model.replied(false, std::string("Сеть недоступна"));
      EXPECT_FALSE(model.holding()) << "the text was tried";
    }
    EXPECT_EQ(model.show(kSecond), PopupModel::Shown::replaced) << failed;
    EXPECT_EQ(model.message(), kSecond);
    EXPECT_EQ(model.text(), "");
  }
  // Edited after a failed try, the text is new again and holds.
  model.clear();
  typing(kFirst, "раз");
  model.send(kFirst);
  model.replied(false, std::nullopt);
  // Setting a new text ends the tried state that the failed reply left behind.
  model.setText("раз, исправлено");
  EXPECT_TRUE(model.holding());
  EXPECT_EQ(model.show(kSecond), PopupModel::Shown::waiting);
}

TEST_F(PopupQueueTest, TheSameConversationUpdatesInPlaceAndWaitsOnce) {
  typing(kFirst, "Сейчас проверю");
  IncomingMessage again = kFirst;
  again.body = "Вы тут?";
  // The same id as the card's message: only the message changes, while the typed text and the open
  // row stay and nothing is queued.
  EXPECT_EQ(model.show(again), PopupModel::Shown::updated);
  EXPECT_EQ(model.message()->body, "Вы тут?");
  EXPECT_EQ(model.text(), "Сейчас проверю");
  EXPECT_TRUE(model.quick());
  EXPECT_TRUE(model.waiting().empty());

  model.show(kSecond);
  model.show(kThird);
  IncomingMessage secondAgain = kSecond;
  secondAgain.body = "Алло?";
  // m2 is already waiting, so its entry is replaced where it stands; it does not move behind m3 or
  // appear twice.
  model.show(secondAgain);
  EXPECT_EQ(waitingIds(), (std::vector<std::string>{"m2", "m3"})) << "one per conversation, in its place";
  EXPECT_EQ(model.waiting().front().body, "Алло?");
}

TEST_F(PopupQueueTest, HeldMessagesWaitWithoutTouchingTheCard) {
  // hold() queues a message even when the card is empty; it appears only when next() is called.
  model.hold(kFirst);
  EXPECT_FALSE(model.message());
  model.hold(kSecond);
  EXPECT_EQ(waitingIds(), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_TRUE(model.next());
  EXPECT_EQ(model.message(), kFirst);
  model.hold(kThird);
  EXPECT_EQ(model.message(), kFirst);
  EXPECT_EQ(waitingIds(), (std::vector<std::string>{"m2", "m3"}));
  // clear() drops the queue as well as the card, so no waiting message comes up afterwards.
  model.clear();
  EXPECT_FALSE(model.message());
  EXPECT_TRUE(model.waiting().empty());
}

TEST_F(PopupQueueTest, AReplyThatFailedInANotificationComesUpOnItsCard) {
  // On a free card the row opens with the failed text and its error, ready for another try. That
  // text counts as tried, so it does not hold the card.
  EXPECT_EQ(model.showFailedReply(kSecond, "Да, везём", "Не доставлено"), PopupModel::Shown::replaced);
  EXPECT_EQ(model.message(), kSecond);
  EXPECT_TRUE(model.quick());
  EXPECT_EQ(model.text(), "Да, везём");
  EXPECT_EQ(model.error(), "Не доставлено");
  EXPECT_FALSE(model.holding()) << "it was tried";

  // Behind a card that holds the operator's own text it waits, and the text stays.
  typing(kFirst, "Минуту");
  EXPECT_EQ(model.showFailedReply(kThird, "Завтра", "ошибка"), PopupModel::Shown::waiting);
  EXPECT_EQ(model.text(), "Минуту");
  EXPECT_EQ(waitingIds(), (std::vector<std::string>{"m3"}));
}

}  // namespace
