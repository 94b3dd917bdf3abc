// The setup card on real widgets: which step shows with and without a notification service on
// the session bus, its buttons, the autostart entry it writes and the menu's checkmark.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <fstream>

#include "app/Menus.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/linux/DesktopNotificationPermission.h"
#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "base/Files.h"
#include "store/Prefs.h"
#include "support/AnsweringPresenter.h"
#include "support/FakeAutostart.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeNotifications.h"
#include "support/ManualLoop.h"
#include "support/PrivateBus.h"
#include "support/Process.h"
#include "support/Pump.h"

namespace {

namespace fs = std::filesystem;
using Step = SetupModel::Step;

constexpr const char* kAppId = "ru.quorix.Quorix";

// These lists are compared whole and in order, so an extra, missing or moved label fails. Button
// captions are in them too, because collect() goes down into the buttons and finds their labels.
const std::vector<std::string> kNotificationsStep = {
    "Разрешите уведомления",
    "Без них вы не узнаете о новом посетителе, когда окно Quorix свёрнуто или закрыто. Это обязательный шаг.",
    "Разрешить уведомления", "Если система спросит разрешение — нажмите «Разрешить»."};
// Same heading and reason as the first form, but here the explanation stands above the button, and
// the button opens the settings.
const std::vector<std::string> kDeniedStep = {
    "Разрешите уведомления",
    "Без них вы не узнаете о новом посетителе, когда окно Quorix свёрнуто или закрыто. Это обязательный шаг.",
    "Уведомления для Quorix выключены в настройках системы. Нажмите кнопку — откроются настройки уведомлений: "
    "включите уведомления для Quorix. Этот экран закроется сам.",
    "Открыть настройки уведомлений"};
// With no service there is no permission to ask for, so the one button left offers to go on
// without it.
const std::vector<std::string> kNoServiceStep = {
    "Разрешите уведомления",
    "Без них вы не узнаете о новом посетителе, когда окно Quorix свёрнуто или закрыто. Это обязательный шаг.",
    "На этом рабочем столе не запущена служба уведомлений, поэтому Quorix не сможет показать уведомление о новом "
    "посетителе. Запустите её (например, dunst или mako) — этот экран закроется сам. Можно продолжить и без неё: о "
    "новых сообщениях скажет окошко в углу экрана.",
    "Не сейчас"};
const std::vector<std::string> kLaunchStep = {
    "Запускать при входе в систему?",
    "Quorix будет открываться сам при включении компьютера — вы не пропустите посетителей, даже если забыли "
    "запустить программу. Выключить можно в меню Quorix → «Открывать при входе в систему».",
    "Включить автозапуск", "Не сейчас"};

// The texts the operator sees, top to bottom: labels whose widgets and ancestors are shown.
void collect(Gtk::Widget& widget, std::vector<std::string>& out) {
  // A hidden widget ends the walk for its whole subtree. Its children may still carry their own
  // visible flag, which is why the check has to be made from the top down.
  if (!widget.get_visible()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    if (!label->get_text().empty()) out.push_back(label->get_text());
    return;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child; child = child->get_next_sibling()) collect(*child, out);
}

std::vector<std::string> shown(SetupView& view) {
  std::vector<std::string> out;
  // Starts at the parent of the notifications step so that the launch step is walked as well; the
  // hidden one of the two adds nothing.
  collect(*view.notificationsStep().get_parent(), out);
  return out;
}

// The handlers run before this returns, so a result that needs no loop can be checked on the next
// line. It bypasses the pointer, and so does not show that the button could really be clicked.
void click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

bool validEntry(const fs::path& file) {
  // On a machine without the validator the entry counts as valid, and the tests rest on their
  // other checks.
  if (!fs::exists("/usr/bin/desktop-file-validate")) return true;
  auto result = runProcess({"/usr/bin/desktop-file-validate", file.string()}, {}, ProcessErrors::discarded);
  // Output is a failure of its own, so a warning is noticed even when the tool exits with 0.
  EXPECT_EQ(result.out, "");
  return result.exitCode == 0;
}

// The desktop's permission, counting the answers it has given.
class Counted : public NotificationPermission {
 public:
  explicit Counted(std::shared_ptr<NotificationPermission> inner) : inner_(std::move(inner)) {}
  int answers = 0;
  void status(std::function<void(NotificationStatus)> done) override {
    inner_->status([this, done = std::move(done)](NotificationStatus s) {
      // Counted before the answer is passed on, so by the time `done` runs the count already
      // includes it.
      ++answers;
      done(s);
    });
  }
  void request(std::function<void(bool)> done) override { inner_->request(std::move(done)); }
  void openSettings() override { inner_->openSettings(); }

 private:
  std::shared_ptr<NotificationPermission> inner_;
};

class SetupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both the "asked" flag and the autostart entry outlive a test, and either one left behind
    // could keep the launch step from being asked for.
    prefs::domain().remove("launchAsked");
    std::error_code ec;
    fs::remove_all(files::configHome() / "autostart", ec);
  }
  void TearDown() override {
    // The window lets go of the card before the card is destroyed, and the loop then runs whatever
    // that left queued. One test calls this itself as a restart, so it has to work again with no
    // card there.
    window.unset_child();
    view.reset();
    pumpPending();
  }
  // Lays the card for `model` into a window, as the shell lays it over the cabinet.
  SetupView& show(std::shared_ptr<SetupModel> model) {
    // The fixture owns the card and the window merely shows it, so the returned reference holds
    // until the next show() or TearDown().
    view = std::make_unique<SetupView>(std::move(model));
    window.set_child(*view);
    window.present();
    return *view;
  }
  // Real I/O answers on GLib's loop and hands over to the manual one.
  bool settle(const std::function<bool()>& done) {
    // Two loops take part: pumpUntil() turns GLib's, and each check first drains the manual one,
    // then looks at the condition. Timed polls still need loop->advance().
    return pumpUntil([&] {
      loop->drain();
      return done();
    });
  }
  std::optional<Step> needed(const Platform& platform) {
    // The outer optional tells whether an answer came, the inner one what it was. "Nothing to ask"
    // therefore still ends the wait, as an outer value holding an empty step.
    std::optional<std::optional<Step>> answer;
    SetupModel::needed(platform, [&](std::optional<Step> step) { answer = step; });
    EXPECT_TRUE(settle([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
  }

  // Installed while the fixture is being built, before a test can create a model. As the first
  // member it is also destroyed after the card and the window.
  std::shared_ptr<ManualLoop> loop = ManualLoop::install();
  std::shared_ptr<XdgAutostart> autostart = std::make_shared<XdgAutostart>(
      XdgAutostart::Entry{kAppId, "Quorix", kAppId, "/usr/bin/quorix", std::nullopt});
  Gtk::Window window;
  std::unique_ptr<SetupView> view;
  int done = 0;
};

TEST_F(SetupTest, WithoutANotificationServiceTheNotificationsStepShowsUntilOneAnswers) {
  PrivateBus bus;
  // The wrapper makes the otherwise invisible moment of an answer something the test can wait for.
  auto permission = std::make_shared<Counted>(std::make_shared<DesktopNotificationPermission>(kAppId, bus.address()));
  Platform platform{.notifications = permission, .autostart = autostart};
  // This check uses up the first answer, so the card's own first check is the second, which is the
  // number waited for below.
  ASSERT_EQ(needed(platform), Step::notifications);

  auto& card = show(SetupModel::create(Step::notifications, [this] { ++done; }, platform));
  // Nothing has been answered to the card yet, so it shows the plain form until its first check
  // comes back.
  EXPECT_EQ(shown(card), kNotificationsStep);
  // The first check: no service, and the card says so in the desktop's words.
  ASSERT_TRUE(settle([&] { return permission->answers == 2; }));
  EXPECT_EQ(shown(card), kNoServiceStep);
  EXPECT_EQ(card.model()->step(), Step::notifications);

  // A notification service comes up: the next poll moves the card on by itself.
  FakeNotificationServer server(bus.address());
  // The service must hold its name on the bus before the clock moves, or the poll could still find
  // nobody there.
  ASSERT_TRUE(server.owned());
  // Moves the clock by one poll interval. The reply travels over a real bus, so the result has to
  // be awaited with settle() and not read at once.
  loop->advance(SetupModel::kPollSeconds);
  ASSERT_TRUE(settle([&] { return card.model()->step() == Step::launch; }));
  EXPECT_EQ(shown(card), kLaunchStep);
  // Passing from the first step to the second is not the end of the setup; `done` waits for the
  // launch step to be answered.
  EXPECT_EQ(done, 0);
}

TEST_F(SetupTest, WithAServiceTheLaunchStepAndNotNowIsNeverAskedAgain) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  auto permission = std::make_shared<DesktopNotificationPermission>(kAppId, bus.address());
  Platform platform{.notifications = permission, .autostart = autostart};
  ASSERT_EQ(needed(platform), Step::launch);

  auto& card = show(SetupModel::create(Step::launch, [this] { ++done; }, platform));
  EXPECT_EQ(shown(card), kLaunchStep);
  click(card.skipLink());
  EXPECT_EQ(done, 1);
  // Once the card is finished its poll must stop, or it would go on checking for a card nobody
  // sees.
  EXPECT_FALSE(card.model()->timer()->active());
  EXPECT_TRUE(prefs::domain().boolean("launchAsked"));
  EXPECT_FALSE(autostart->enabled());

  // A restart: a new check finds nothing to ask.
  TearDown();
  // Autostart is still off here, so the stored "launchAsked" alone is what keeps the question from
  // coming back.
  EXPECT_EQ(needed({.notifications = std::make_shared<DesktopNotificationPermission>(kAppId, bus.address()), .autostart = autostart}),
            std::nullopt);
}

TEST_F(SetupTest, EnablingWritesAValidEntryEndsTheSetupAndTheMarkFollowsTheEntry) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  Platform platform{.notifications = std::make_shared<DesktopNotificationPermission>(kAppId, bus.address()), .autostart = autostart};
  // With NON_UNIQUE the application does not look for, or hand over to, another instance running
  // under the same id.
  auto app = Gtk::Application::create("ru.quorix.Quorix.SetupTest", Gio::Application::Flags::NON_UNIQUE);
  Menubar menubar = buildMenu(app, {});
  // What the shell's onDone does besides taking the card away.
  auto& card = show(SetupModel::create(Step::launch, [&] {
    ++done;
    // The mark is read back from the entry and not assumed to be on because the button was
    // pressed.
    menubar.setLoginItemChecked(autostart->enabled());
  }, platform));
  click(card.enableButton());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(prefs::domain().boolean("launchAsked"));
  ASSERT_TRUE(fs::exists(autostart->file()));
  EXPECT_TRUE(validEntry(autostart->file()));
  EXPECT_TRUE(autostart->enabled());
  EXPECT_TRUE(menubar.loginItemChecked());
  EXPECT_EQ(needed(platform), std::nullopt);

  // The menu item switches the entry and its mark says what is on disk.
  AnsweringPresenter alerts;
  // From on, the first toggle removes the file and clears the mark; the second writes it again.
  // Neither may raise an alert.
  toggleLoginItem(*autostart, alerts, menubar);
  EXPECT_FALSE(fs::exists(autostart->file()));
  EXPECT_FALSE(menubar.loginItemChecked());
  toggleLoginItem(*autostart, alerts, menubar);
  EXPECT_TRUE(fs::exists(autostart->file()));
  EXPECT_TRUE(menubar.loginItemChecked());
  EXPECT_TRUE(alerts.shown.empty());

  // Hidden from outside: the next toggle turns it on again, which is what the mark shows.
  std::ofstream(autostart->file(), std::ios::app) << "Hidden=true\n";
  // The file is still there but the entry is off, so a toggle has to go by enabled(): deciding by
  // the file's presence would remove it when it should be turned on.
  EXPECT_FALSE(autostart->enabled());
  toggleLoginItem(*autostart, alerts, menubar);
  EXPECT_TRUE(autostart->enabled());
  EXPECT_TRUE(menubar.loginItemChecked());

  // The entry cannot be written: "Не получилось", and the mark keeps the real status.
  fs::remove_all(autostart->file().parent_path());
  // A plain file takes the directory's name, so the directory cannot be created. Unlike withdrawn
  // permissions, this also stops a test run as root.
  std::ofstream(autostart->file().parent_path()) << "in the way";
  toggleLoginItem(*autostart, alerts, menubar);
  EXPECT_FALSE(menubar.loginItemChecked());
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0],
            (Alert{"Не получилось", "Включите Quorix вручную: добавьте его в «Автозапуск» в настройках системы.", {}}));
  // Clears the obstacle, so that later tests can create the autostart directory again.
  fs::remove(autostart->file().parent_path());
}

TEST_F(SetupTest, TheDeniedFormOpensTheSettingsAndLeavesByItself) {
  auto notifications = std::make_shared<FakeNotifications>();
  auto fakeAutostart = std::make_shared<FakeAutostart>();
  // Set before the model exists, because its first check reads this value.
  notifications->current = NotificationStatus::denied;
  auto& card = show(SetupModel::create(Step::notifications, [this] { ++done; }, {.notifications = notifications, .autostart = fakeAutostart}));
  // The fakes do no real I/O, so draining the manual loop is enough and settle() is not needed.
  loop->drain();  // the first check, at once
  EXPECT_EQ(shown(card), kDeniedStep);
  click(card.allowButton());
  // Once refused, the same button no longer asks: it opens the settings, and the request count
  // stays at 0.
  EXPECT_EQ(notifications->settingsOpened, 1);
  EXPECT_EQ(notifications->requests, 0);

  // Switched on in the settings; launch at login already on: the card goes.
  notifications->current = NotificationStatus::authorized;
  // With autostart already on, the launch step has nothing to ask, so one poll goes from the
  // refused form straight to `done`.
  fakeAutostart->on = true;
  loop->advance(SetupModel::kPollSeconds);
  EXPECT_EQ(done, 1);
}

TEST_F(SetupTest, TheAllowButtonAsksAndARefusalTurnsTheCard) {
  auto notifications = std::make_shared<FakeNotifications>();
  // Makes the fake's prompt end in a refusal.
  notifications->prompt = false;
  auto& card = show(
      SetupModel::create(Step::notifications, [this] { ++done; }, {.notifications = notifications, .autostart = std::make_shared<FakeAutostart>()}));
  loop->drain();
  EXPECT_EQ(shown(card), kNotificationsStep);
  click(card.allowButton());
  // The click only sends the request; its refusal arrives through the loop, and the form changes
  // after that.
  loop->drain();
  EXPECT_EQ(notifications->requests, 1);
  EXPECT_EQ(shown(card), kDeniedStep);
}

TEST_F(SetupTest, AFailedEnableShowsTheAdviceAndTheCardStays) {
  auto fakeAutostart = std::make_shared<FakeAutostart>();
  fakeAutostart->fails = true;
  auto& card =
      show(SetupModel::create(Step::launch, [this] { ++done; }, {.notifications = std::make_shared<FakeNotifications>(), .autostart = fakeAutostart}));
  click(card.enableButton());
  auto texts = shown(card);
  // The four texts of the launch step plus the advice, which comes in at index 2 and moves the
  // button's caption to 3. The ASSERT also guards the indexing below.
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[2],
            "Не получилось включить. Добавьте Quorix в «Автозапуск» в настройках системы.");
  EXPECT_EQ(texts[3], "Включить автозапуск");
  // A failure opens the system settings once as well, and the step stays, so the operator can try
  // again.
  EXPECT_EQ(fakeAutostart->settingsOpened, 1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(card.model()->step(), Step::launch);
}

}  // namespace
