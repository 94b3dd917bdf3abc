// Tab goes through each screen's controls in the order they are read, top to bottom and left
// to right, and round again. Moved by GTK's own focus chain, as the Tab key moves it; each
// control is told by the name a screen reader says for it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeBiometrics.h"
#include "support/ManualLoop.h"
#include "support/ScriptedService.h"
#include "support/Widgets.h"

namespace {

using Order = std::vector<std::string>;

// The accessible name of the focused control: the label of the widget itself or of the
// composite it is part of (a field's inner text).
std::string spokenName(GtkWidget* focus) {
  for (GtkWidget* w = focus; w; w = gtk_widget_get_parent(w)) {
    auto* accessible = GTK_ACCESSIBLE(w);
    if (!gtk_test_accessible_has_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL)) continue;
    // The test backend hands back the value when it differs from the one asked about.
    char* value = gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, "\x01");
    std::string name = value ? value : "";
    g_free(value);
    return name;
  }
  return std::string("<unnamed ") + G_OBJECT_TYPE_NAME(focus) + ">";
}

// The round Tab goes, as it repeats once it has settled, starting at `first` (where the
// screen puts the keyboard itself).
Order tabOrder(Gtk::Window& window, const std::string& first) {
  Order seen;
  for (int i = 0; i < 24; ++i) {
    if (!gtk_widget_child_focus(GTK_WIDGET(window.gobj()), GTK_DIR_TAB_FORWARD)) break;
    GtkWidget* focus = gtk_window_get_focus(window.gobj());
    seen.push_back(focus ? spokenName(focus) : "<nothing>");
  }
  // The shortest period of the last twelve steps.
  const size_t tail = 12;
  if (seen.size() < 2 * tail) return seen;
  size_t period = tail;
  for (size_t p = 1; p < tail; ++p) {
    bool repeats = true;
    for (size_t i = seen.size() - tail; i + p < seen.size() && repeats; ++i) repeats = seen[i] == seen[i + p];
    if (repeats) {
      period = p;
      break;
    }
  }
  Order round(seen.end() - period, seen.end());
  auto at = std::find(round.begin(), round.end(), first);
  if (at != round.end()) std::rotate(round.begin(), at, round.end());
  return round;
}

std::string joined(const Order& order) {
  std::string out;
  for (const auto& name : order) out += (out.empty() ? "" : " → ") + name;
  return out;
}

void expectOrder(Gtk::Window& window, const Order& expected, const std::string& screen) {
  // Tab goes by where the controls are: the screen's change must be laid out first.
  widgets::waitForFrame(window);
  EXPECT_EQ(joined(tabOrder(window, expected.front())), joined(expected)) << screen;
}

TEST(TabOrder, SignInSteps) {
  ui::installStyle();
  loopback::isolateProxySettings();
  auto loop = ManualLoop::install();
  ScriptedService service;
  prefs::domain().set("server", service.origin());
  prefs::domain().remove("email");
  LoginView view(LoginModel::create("", [](const std::string&, const std::string&) {}));
  widgets::Shown shown(view);
  loop->advance(0.1);
  view.emailEntry().set_text("operator@example.com");
  expectOrder(shown.window(), {"Почта", "Получить код"}, "e-mail step");

  service.answer("/api/app/login/email", 404, ScriptedService::error("not_found", "not found"));
  view.emailEntry().set_text("new.operator@example.com");
  widgets::pressReturn(view.emailEntry());
  ASSERT_TRUE(loop->waitForPost());
  expectOrder(shown.window(), {"Почта", "Зарегистрироваться", "Получить код"}, "unknown address");

  service.answer("/api/app/login/email", 200, {{"challenge", "c"}, {"resend_after", 30}});
  view.emailEntry().set_text("operator@example.com");
  widgets::pressReturn(view.emailEntry());
  ASSERT_TRUE(loop->waitForPost());
  loop->advance(0.15);
  expectOrder(shown.window(), {"Код из письма на operator@example.com, 6 цифр", "Другая почта"}, "code step, countdown");
  loop->advance(30);
  expectOrder(shown.window(), {"Код из письма на operator@example.com, 6 цифр", "Отправить ещё раз", "Другая почта"}, "code step, resend");
  loop->drain();
}

TEST(TabOrder, PinScreens) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  store::remove("pin");
  prefs::domain().remove("touchID");
  prefs::domain().set("email", "operator@example.com");
  Platform platform{.fingerprint = std::make_shared<FakeBiometrics>(true, FakeBiometrics::Replies::dropped), .beep = [] {}};
  {
    PinView view(PinModel::create(false, [] {}, [] {}, platform));
    widgets::Shown shown(view);
    loop->advance(0.15);
    expectOrder(shown.window(), {"Придумайте ПИН-код, 4 цифры", "Открывать по отпечатку пальца"}, "creating a PIN");
    loop->drain();
  }
  store::setPin("2468");
  PinView view(PinModel::create(true, [] {}, [] {}, platform));
  widgets::Shown shown(view);
  loop->advance(0.15);
  expectOrder(shown.window(), {"Введите ПИН-код для operator@example.com, 4 цифры", "Открыть по отпечатку пальца", "Забыли ПИН-код? Войти по почте"},
              "unlock");
  loop->drain();
}

TEST(TabOrder, SetupCardSteps) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  struct Case {
    SetupModel::Step step;
    Order order;
  };
  for (const Case& c : {Case{SetupModel::Step::notifications, {setup::kAllowButton}},
                        Case{SetupModel::Step::launch, {setup::kEnableButton, setup::kSkipLink}}}) {
    SetupView view(SetupModel::create(c.step, [] {}, Platform{}));
    widgets::Shown shown(view);
    expectOrder(shown.window(), c.order, "setup card");
  }
  loop->drain();
}

TEST(TabOrder, Popup) {
  const IncomingMessage message{"m1", "t1", "Посетитель 4821", "shop.example", "Есть доставка в Казань?", false};
  auto popup = Popup::create();
  popup->show(message);
  pumpUntil([&] { return popup->panel()->get_mapped(); }, 3);
  expectOrder(*popup->panel(), {"Закрыть", "Ответ", "Быстрый ответ", "Позже"}, "popup");
  popup->quickReply();
  pumpPending();
  // Tab goes by where the controls are: wait for the taller card to be laid out.
  auto& reply = popup->view()->replyField();
  pumpUntil([&] { return popup->panel()->get_height() == Popup::kQuickHeight && widgets::bounds(reply, *popup->panel()).y > 50; }, 3);
  expectOrder(*popup->panel(), {"Закрыть", "Ответ посетителю", "Отправить", "Ответ", "Быстрый ответ", "Позже"},
              "quick reply");
  popup.reset();
  pumpPending();
}

}  // namespace
