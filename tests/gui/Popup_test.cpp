// The popup panel and its card on real widgets.
#include "alerts/Popup.h"

#include <gtest/gtest.h>

#include "support/ManualLoop.h"

#include "alerts/PopupView.h"
#include "platform/core/GObjectPtr.h"
#include "support/Pump.h"
#include "support/Widgets.h"
#include "ui/Fonts.h"
#include "ui/Style.h"

namespace {

// The closing false is the handoff flag. Tests that need another message copy this one and change
// its id, site or handoff.
const IncomingMessage kMessage{"m1", "t1", "Посетитель 4821", "shop.example", "Здравствуйте! Есть доставка в Казань?",
                               false};

// Emits the signal directly, with no pointer event. The handlers have run by the time it returns,
// so a test can check their effect on the next line.
void click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

// The model's callbacks record replies, answers and closes in place of the application. Here
// onClose hides the panel and clears the message itself, so the next message in line is not
// brought up; the waiting test replaces it with dismiss() for that.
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
  // The popup goes first, so that what GTK still has queued for its window is handled before the
  // next test.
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
  // Creating the popup builds no window; the panel comes with the first show() or with prepare().
  EXPECT_EQ(popup->panel(), nullptr);
  popup->show(kMessage);
  ASSERT_NE(popup->panel(), nullptr);
  EXPECT_TRUE(popup->panel()->get_visible());
  EXPECT_FALSE(popup->panel()->get_decorated());
  int w = 0, h = 0;
  // The default size is what the popup asks for, so it can be read without waiting for a layout.
  // It is 206 high when compact and 236 with the reply row, 30 more.
  popup->panel()->get_default_size(w, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 206);
  auto* view = popup->view();
  EXPECT_EQ(text(view->titleLabel()), "Входящее сообщение");
  // For "Посетитель 4821" the badge carries the last two digits, 21.
  EXPECT_EQ(text(view->badgeLabel()), "21");
  EXPECT_EQ(text(view->visitorLabel()), "Посетитель 4821 — shop.example");
  EXPECT_EQ(text(view->bodyLabel()), kMessage.body);
  EXPECT_FALSE(view->replyRowShown());

  auto handoff = kMessage;
  handoff.handoff = true;
  handoff.site = "";
  Gtk::Window* first = popup->panel();
  // The copy keeps the id m1, and its texts take over the card at once instead of being counted as
  // waiting.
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

  // Blanks trim to nothing, and an empty reply is not sent. The next text loses its outer spaces
  // and line break but keeps the space inside.
  view->replyField().set_text("   ");
  g_signal_emit_by_name(view->replyField().gobj(), "activate");
  EXPECT_TRUE(replies.empty());
  view->replyField().set_text("  Да, доставляем \n");
  g_signal_emit_by_name(view->replyField().gobj(), "activate");
  g_signal_emit_by_name(view->replyField().gobj(), "activate");  // a second Return while sending
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], "m1:Да, доставляем");
  // The button stays like this until replied() reports the outcome; a failure brings the label
  // back so the operator can try again.
  EXPECT_EQ(std::string(view->sendButton().get_label()), "…");
  EXPECT_FALSE(view->sendButton().get_sensitive());

  popup->replied(false, std::string("Диалог уже закрыт"));
  EXPECT_EQ(std::string(view->sendButton().get_label()), "Отправить");
  EXPECT_TRUE(view->errorLabel().get_visible());
  EXPECT_EQ(text(view->errorLabel()), "Диалог уже закрыт");
  popup->replied(false, std::string(""));
  EXPECT_FALSE(view->errorLabel().get_visible());  // an empty error shows no line

  // Installed just before the successful reply, so that the delay it starts runs on this loop and
  // can be stepped by hand.
  auto loop = ManualLoop::install();
  popup->replied(true, std::nullopt);
  EXPECT_EQ(popup->panel()->get_opacity(), 0);  // gone for the eye at once
  // The message is cleared right away, while the window itself is checked as hidden after
  // kConfirmed has passed.
  EXPECT_FALSE(popup->model().message());
  loop->advance(Popup::kConfirmed);
  EXPECT_FALSE(popup->panel()->get_visible());
}

// Shift+Ctrl+R: the quick row of the card on show, never a card of its own.
TEST_F(PopupTest, TheShortcutOpensTheQuickRowOfTheCardOnShow) {
  popup->quickReply();
  EXPECT_EQ(popup->panel(), nullptr);
  EXPECT_FALSE(popup->model().quick());
  // Now there is a panel but no message, and the shortcut must still not bring it up.
  popup->prepare();
  popup->quickReply();
  EXPECT_FALSE(popup->panel()->get_visible());
  EXPECT_FALSE(popup->model().quick());

  popup->show(kMessage);
  popup->quickReply();
  EXPECT_TRUE(popup->model().quick());
  EXPECT_TRUE(popup->view()->replyRowShown());
  int w = 0, h = 0;
  popup->panel()->get_default_size(w, h);
  EXPECT_EQ(h, 236);

  // The fixture's onClose hides the panel and clears the message, which leaves the shortcut
  // nothing to open.
  click(popup->view()->laterButton());
  popup->quickReply();
  EXPECT_FALSE(popup->panel()->get_visible());
  EXPECT_FALSE(popup->model().message());
}

TEST_F(PopupTest, BarButtons) {
  popup->show(kMessage);
  click(popup->view()->answerButton());
  EXPECT_EQ(answers, std::vector<std::string>{"m1"});
  click(popup->view()->laterButton());
  // Still one after two clicks: answering calls onAnswer and does not close the card.
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(popup->panel()->get_visible());
  popup->show(kMessage);
  click(popup->view()->closeButton());
  EXPECT_EQ(closes, 2);
}

// The width a text takes in `family` at the given pixel size and weight, on the label's context.
int widthIn(Gtk::Label& label, const char* family, int pixels, int weight) {
  // The layout comes from the widget, so it shares the label's Pango context. GOwned releases it
  // and the font description on return.
  GOwned<PangoLayout, g_object_unref> layout(gtk_widget_create_pango_layout(GTK_WIDGET(label.gobj()), label.get_text().c_str()));
  GOwned<PangoFontDescription, pango_font_description_free> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), family);
  // An absolute size is in device units, not points, so the screen's DPI does not scale it. With
  // PANGO_SCALE at 1024, 16 pixels are passed as 16384.
  pango_font_description_set_absolute_size(font.get(), pixels * PANGO_SCALE);
  pango_font_description_set_weight(font.get(), static_cast<PangoWeight>(weight));
  pango_layout_set_font_description(layout.get(), font.get());
  int width = 0;
  pango_layout_get_pixel_size(layout.get(), &width, nullptr);
  return width;
}

TEST_F(PopupTest, TheCardsTextsAreInTheKitFace) {
  // The face is registered before the style is installed and before show() builds the card. The
  // popup already exists from SetUp, but has no widgets yet.
  ui::registerFonts();
  ASSERT_TRUE(ui::hasFace("Onest"));
  ui::installStyle();
  popup->show(kMessage);
  auto* view = popup->view();
  // Wait until the title has been given a width, so that its layout is measured as laid out.
  ASSERT_TRUE(pumpUntil([&] { return view->titleLabel().get_width() > 0; }));
  auto& title = const_cast<Gtk::Label&>(view->titleLabel());
  auto font = widgets::fontOf(title);
  EXPECT_EQ(font.drawn, "Onest");
  EXPECT_NEAR(font.pixels, 16, 0.01);
  EXPECT_EQ(font.weight, 500);
  // The drawn title has the width of the kit face's metrics, not the system font's.
  int drawn = 0;
  pango_layout_get_pixel_size(gtk_label_get_layout(title.gobj()), &drawn, nullptr);
  EXPECT_EQ(drawn, widthIn(title, "Onest", 16, 500));
  // Guards the check above: if Onest fell back to the system font, both widths would be equal and
  // the first comparison would prove nothing.
  EXPECT_NE(drawn, widthIn(title, "sans-serif", 16, 500));

  struct Expected {
    const Gtk::Label* label;
    int pixels, weight;
  };
  for (const Expected& e : std::vector<Expected>{{&view->badgeLabel(), 13, 700},
                                                 {&view->visitorLabel(), 15, 400},
                                                 {&view->bodyLabel(), 15, 400}}) {
    auto f = widgets::fontOf(const_cast<Gtk::Label&>(*e.label));
    EXPECT_EQ(f.drawn, "Onest") << e.label->get_text();
    EXPECT_NEAR(f.pixels, e.pixels, 0.01) << e.label->get_text();
    EXPECT_EQ(f.weight, e.weight) << e.label->get_text();
  }
  for (Gtk::Button* button : {&view->answerButton(), &view->quickButton(), &view->laterButton()}) {
    auto* label = dynamic_cast<Gtk::Label*>(button->get_child());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(widgets::fontOf(*label).drawn, "Onest") << button->get_label();
  }
  // The close symbol keeps the system font.
  auto* close = dynamic_cast<Gtk::Label*>(view->closeButton().get_child());
  ASSERT_NE(close, nullptr);
  // Checks the family asked for, as the face that finally draws a symbol depends on the fonts
  // installed.
  EXPECT_NE(widgets::fontOf(*close).requested, "Onest");
}

TEST_F(PopupTest, TheCardSaysHowManyMoreWait) {
  // dismiss() moves on to the next waiting message, which the fixture's own handler does not do.
  popup->model().onClose = [this] { popup->dismiss(); };
  popup->show(kMessage);
  // A half-written reply is on the card when the others arrive, and they must leave both it and
  // the message alone.
  popup->model().setQuick(true);
  popup->model().setText("Да, доставляем");
  auto* view = popup->view();
  EXPECT_FALSE(view->waitingLabel().get_visible());
  for (const char* id : {"m2", "m3"}) {
    auto other = kMessage;
    other.id = id;
    popup->show(other);
  }
  EXPECT_EQ(popup->model().message()->id, "m1");
  EXPECT_EQ(text(view->waitingLabel()), "+2");
  EXPECT_TRUE(view->waitingLabel().get_visible());
  EXPECT_EQ(std::string(view->replyField().get_text()), "Да, доставляем");
  // m1 leaves and m2 takes its place, so of the two waiting only m3 is left: +1. Closing m2 brings
  // up m3 with none behind it, and the last click empties the card.
  click(view->laterButton());
  EXPECT_EQ(popup->model().message()->id, "m2");
  EXPECT_EQ(text(view->waitingLabel()), "+1");
  EXPECT_TRUE(popup->panel()->get_visible());
  int w = 0, h = 0;
  popup->panel()->get_default_size(w, h);
  EXPECT_EQ(h, 206);  // the next one comes up compact
  click(view->closeButton());
  EXPECT_FALSE(view->waitingLabel().get_visible());
  click(view->laterButton());
  EXPECT_FALSE(popup->model().message());
  EXPECT_FALSE(popup->panel()->get_visible());
}

}  // namespace
