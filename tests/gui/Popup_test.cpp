// The popup panel and its card on real widgets.
#include "alerts/Popup.h"

#include <gtest/gtest.h>

#include "alerts/PopupView.h"
#include "support/Pump.h"

namespace {

const IncomingMessage kMessage{"m1", "t1", "Посетитель 4821", "shop.example", "Здравствуйте! Есть доставка в Казань?",
                               false};

void click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

struct PopupTest : testing::Test {
  void SetUp() override {
    popup = Popup::create();
    popup->model().onReply = [this](const IncomingMessage& m, const std::string& t) { replies.push_back(m.id + ":" + t); };
    popup->model().onClose = [this] {
      ++closes;
      popup->hide();
      popup->model().setMessage(std::nullopt);
    };
    popup->model().onAnswer = [this](const IncomingMessage& m) { answers.push_back(m.id); };
  }
  void TearDown() override {
    popup.reset();
    pumpPending();
  }
  std::string text(const Gtk::Label& label) { return label.get_text(); }
  std::shared_ptr<Popup> popup;
  std::vector<std::string> replies, answers;
  int closes = 0;
};

TEST_F(PopupTest, ShowsTheMessageInACompactPanel) {
  EXPECT_EQ(popup->panel(), nullptr);
  popup->show(kMessage);
  ASSERT_NE(popup->panel(), nullptr);
  EXPECT_TRUE(popup->panel()->get_visible());
  EXPECT_FALSE(popup->panel()->get_decorated());
  int w = 0, h = 0;
  popup->panel()->get_default_size(w, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 206);
  auto* view = popup->view();
  EXPECT_EQ(text(view->titleLabel()), "Входящее сообщение");
  EXPECT_EQ(text(view->badgeLabel()), "21");
  EXPECT_EQ(text(view->visitorLabel()), "Посетитель 4821 — shop.example");
  EXPECT_EQ(text(view->bodyLabel()), kMessage.body);
  EXPECT_FALSE(view->replyRowShown());

  auto handoff = kMessage;
  handoff.handoff = true;
  handoff.site = "";
  Gtk::Window* first = popup->panel();
  popup->show(handoff);
  EXPECT_EQ(popup->panel(), first);  // one panel for the life of the process
  EXPECT_EQ(text(view->titleLabel()), "Вам передали диалог");
  EXPECT_EQ(text(view->visitorLabel()), "Посетитель 4821 — ");
}

TEST_F(PopupTest, QuickReplyThroughTheCard) {
  popup->show(kMessage);
  auto* view = popup->view();
  click(view->quickButton());
  EXPECT_TRUE(popup->model().quick());
  EXPECT_TRUE(view->replyRowShown());
  int w = 0, h = 0;
  popup->panel()->get_default_size(w, h);
  EXPECT_EQ(h, 236);

  view->replyField().set_text("   ");
  g_signal_emit_by_name(view->replyField().gobj(), "activate");
  EXPECT_TRUE(replies.empty());
  view->replyField().set_text("  Да, доставляем \n");
  g_signal_emit_by_name(view->replyField().gobj(), "activate");
  g_signal_emit_by_name(view->replyField().gobj(), "activate");  // a second Return while sending
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], "m1:Да, доставляем");
  EXPECT_EQ(std::string(view->sendButton().get_label()), "…");
  EXPECT_FALSE(view->sendButton().get_sensitive());

  popup->replied(false, std::string("Диалог уже закрыт"));
  EXPECT_EQ(std::string(view->sendButton().get_label()), "Отправить");
  EXPECT_TRUE(view->errorLabel().get_visible());
  EXPECT_EQ(text(view->errorLabel()), "Диалог уже закрыт");
  popup->replied(false, std::string(""));
  EXPECT_FALSE(view->errorLabel().get_visible());  // an empty error shows no line

  popup->replied(true, std::nullopt);
  EXPECT_FALSE(popup->panel()->get_visible());
  EXPECT_FALSE(popup->model().message());
}

TEST_F(PopupTest, BarButtons) {
  popup->show(kMessage);
  click(popup->view()->answerButton());
  EXPECT_EQ(answers, std::vector<std::string>{"m1"});
  click(popup->view()->laterButton());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(popup->panel()->get_visible());
  popup->show(kMessage);
  click(popup->view()->closeButton());
  EXPECT_EQ(closes, 2);
}

}  // namespace
