// The shell's alerts as the operator meets them: titled modal dialogs of the window, fixed in
// size, answered from the keyboard (real key presses through the display server).
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include "app/Dialogs.h"
#include "app/Menus.h"
#include "support/Process.h"
#include "support/Pump.h"

namespace {

// Each test gets a mapped 800 by 600 window and a presenter that asks for its parent through a
// callback. A test presents an alert, waits in focused() for it to take the keyboard, then answers
// with press() or acts on the widget itself.
class DialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    window.set_title("Quorix");
    window.set_default_size(800, 600);
    window.present();
    ASSERT_TRUE(pumpUntil([&] { return window.get_mapped(); }));
  }
  // The presenter goes first and the loop is pumped afterwards, so whatever its dialogs still have
  // queued runs while the parent window exists.
  void TearDown() override {
    presenter.reset();
    pumpPending();
  }
  // The dialog on screen with the keyboard focus of the display.
  Gtk::MessageDialog* focused() {
    Gtk::MessageDialog* dialog = nullptr;
    // Each poll reads the list anew and takes its last entry, so a dialog that appears during the
    // wait is picked up. Being mapped is not enough: key presses go to the active window, and the
    // display may grant that later.
    pumpUntil([&] {
      auto showing = presenter->showing();
      dialog = showing.empty() ? nullptr : showing.back();
      return dialog && dialog->get_mapped() && dialog->is_active();
    });
    return dialog;
  }
  // No window is named to xdotool, so the key lands wherever the keyboard focus is. Call focused()
  // first, or the press may go to the parent window.
  static void press(const std::string& key) { runProcess({"/usr/bin/xdotool", "key", key}); }

  Gtk::Window window;
  // Declared after the window so that it is destroyed before it, since the callback hands out a
  // pointer to that member.
  std::unique_ptr<DialogPresenter> presenter =
      std::make_unique<DialogPresenter>([this]() -> Gtk::Window* { return &window; });
};

TEST_F(DialogsTest, AnAlertIsATitledFixedModalDialogOfTheWindow) {
  presenter->present(logoutAlert(), [](int) {});
  Gtk::MessageDialog* dialog = focused();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(std::string(dialog->get_title()), "Quorix");
  EXPECT_TRUE(dialog->get_modal());
  EXPECT_FALSE(dialog->get_resizable());
  EXPECT_EQ(dialog->get_transient_for(), &window);
  EXPECT_EQ(std::string(dialog->property_text().get_value()), "Выйти из аккаунта на этом компьютере?");
  EXPECT_EQ(std::string(dialog->property_secondary_text().get_value()),
            "Диалоги перестанут приходить в программу. Войти снова — по коду из письма.");
  // Response ids are button indexes, the same numbers the answer callback receives, so 0 is the
  // first button.
  auto* first = dialog->get_widget_for_response(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->has_focus()) << "the default button has the focus";
  EXPECT_GE(dialog->get_message_area()->get_margin_start(), 16) << "room around the texts";
}

TEST_F(DialogsTest, EscapePressesTheCancellingButtonAndReturnTheDefault) {
  struct Case {
    Alert alert;
    const char* key;
    int answer;
  };
  // With "Скачать" and "Позже" Escape must answer 1, the second button. Where the cancelling
  // button is button 0, Escape and Return give the same answer.
  for (const Case& c : std::vector<Case>{{logoutAlert(), "Escape", 1},
                                         {logoutAlert(), "Return", 0},
                                         {{"Вышла новая версия Quorix 9", "…", {"Скачать", "Позже"}}, "Escape", 1},
                                         {loginItemFailedAlert(), "Escape", 0},
                                         {loginItemFailedAlert(), "Return", 0}}) {
    std::vector<int> answers;
    presenter->present(c.alert, [&](int button) { answers.push_back(button); });
    ASSERT_NE(focused(), nullptr) << c.alert.message;
    press(c.key);
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); })) << c.alert.message << " " << c.key;
    // The whole list is compared, not its last entry, so a callback run twice for one key press
    // fails here.
    EXPECT_EQ(answers, std::vector<int>{c.answer}) << c.alert.message << " " << c.key;
    EXPECT_TRUE(presenter->showing().empty());
    pumpPending();
  }
  EXPECT_EQ(alertCancelButton(logoutAlert()), 1);
  EXPECT_EQ(alertCancelButton(loginItemFailedAlert()), 0);
}

TEST_F(DialogsTest, TheWindowManagersCloseTakesNoAnswerForTheOperator) {
  std::vector<int> answers;
  presenter->present(logoutAlert(), [&](int button) { answers.push_back(button); });
  Gtk::MessageDialog* dialog = focused();
  ASSERT_NE(dialog, nullptr);
  // A window that is not deletable offers no close button, but a close request can still arrive,
  // and close() below sends one. The alert must stay up with no answer recorded.
  EXPECT_FALSE(dialog->get_deletable());
  dialog->close();
  pumpPending();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(presenter->showing().size(), 1u);
}

}  // namespace
