#include "alerts/PopupModel.h"

#include <gtest/gtest.h>

namespace {

const IncomingMessage kFirst{"m1", "t1", "Анна", "shop.example", "Здравствуйте", false};
const IncomingMessage kSecond{"m2", "t2", "Борис", "shop.example", "Есть доставка?", true};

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
  int redraws = 0;
  model.changed.connect([&] { ++redraws; });
  model.show(kSecond);
  EXPECT_FALSE(model.quick());
  EXPECT_GT(redraws, 0);
}

TEST_F(PopupModelTest, BlankTextsAndASecondReturnSendNothing) {
  model.show(kFirst);
  model.setQuick(true);
  for (std::string blank : {"", "   ", " \n\t\n "}) {
    model.setText(blank);
    EXPECT_FALSE(model.send(kFirst));
  }
  EXPECT_FALSE(model.sending());
  model.setText("  Отвечаю сейчас \n");
  EXPECT_TRUE(model.send(kFirst));
  EXPECT_FALSE(model.send(kFirst));  // Return again while sending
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

}  // namespace
