// The update check against the local service: the alerts it shows, "Позже" and "Скачать", and
// the modal dialogs that show them for real.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>

#include "app/Dialogs.h"
#include "app/UpdateCheck.h"
#include "devservice/DevService.h"
#include "service/API.h"
#include "store/Prefs.h"
#include "support/AnsweringPresenter.h"
#include "support/Loopback.h"
#include "support/Pump.h"
#include "support/RecordingLauncher.h"

namespace {

// Most tests run update::checkUpdate against a DevService on a local port and compare the alerts
// given to the presenter with the expected texts. The fixture points the "server" preference at
// that service, announce() sets what it reports as the current version, and check() runs one check
// while pumping the main loop. The AnsweringPresenter records each alert and answers with a preset
// button index, so the outcome shows in three places: the alerts, the "skipVersion" preference and
// the launcher's opened addresses. The last two tests use a DialogPresenter instead, to look at
// real GTK dialogs and answer them by response number.
const Alert kFailure{"Не удалось проверить обновления", "Нет связи с сервером.", {}};

class UpdateCheckTest : public testing::Test {
 protected:
  // The service has to be running before its origin is read, because port 0 asks the system for a
  // free one and the address is known only then. "skipVersion" is removed so that a version
  // postponed by an earlier test cannot silence the quiet check here.
  void SetUp() override {
    loopback::isolateProxySettings();
    ASSERT_TRUE(service.start(0));
    prefs::domain().set("server", service.origin());
    prefs::domain().remove("skipVersion");
  }
  // Stopping comes first, then pumping, so work already queued on the main loop runs while the
  // fixture's members still exist. The offline test has stopped the service itself, so stop() runs
  // twice there.
  void TearDown() override {
    service.stop();
    pumpPending();
  }
  // The body may be partial: keys left out keep what an earlier call announced, and null takes a
  // value away. ASSERT_TRUE leaves only this helper when it fails, and the test that called it
  // goes on.
  void announce(const nlohmann::json& body) {
    loopback::Client control("127.0.0.1", service.port());
    auto reply = control.Post("/dev/version", body.dump(), "application/json");
    ASSERT_TRUE(reply && reply->status == 200);
  }
  // Runs one check to its end and gives what it showed.
  std::vector<Alert> check(bool silent, int button = 0) {
    // Cleared so that the result holds this check's alerts alone. The launcher's list is not
    // cleared, so opened pages add up over the checks of one test.
    presenter->shown.clear();
    presenter->button = button;
    bool finished = false;
    update::checkUpdate(silent, presenter, launcher, [&] { finished = true; });
    // The reply arrives through the main loop, so the wait has to pump it. After 30 seconds the
    // test is marked failed, but whatever was shown is still returned.
    EXPECT_TRUE(pumpUntil([&] { return finished; }, 30));
    return presenter->shown;
  }
  std::string download() const { return service.origin() + "/download"; }

  devservice::DevService service;
  std::shared_ptr<AnsweringPresenter> presenter = std::make_shared<AnsweringPresenter>();
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedUntilPostponed) {
  announce({{"mac", "999.1"}, {"url", download()}});
  const Alert offer{"Вышла новая версия Quorix 999.1",
                    "Сейчас установлена " + api::version() +
                        ". Скачайте пакет .deb новой версии со страницы загрузки и установите его поверх этой.",
                    {"Скачать", "Позже"}};

  // The quiet check after a cabinet start; "Позже" keeps the version.
  EXPECT_EQ(check(true, 1), std::vector<Alert>{offer});
  // Buttons are answered by their index in the alert's list: 1 is "Позже", which stores the
  // offered version, and 0 is "Скачать".
  EXPECT_EQ(prefs::domain().string("skipVersion"), "999.1");
  EXPECT_TRUE(launcher->opened.empty());
  // Postponed: the quiet check keeps quiet, the menu still offers it.
  EXPECT_TRUE(check(true).empty());
  EXPECT_EQ(check(false, 0), std::vector<Alert>{offer});
  // "Скачать" opens the page and leaves the postponed version alone.
  EXPECT_EQ(launcher->opened, std::vector<std::string>{download()});
  EXPECT_EQ(prefs::domain().string("skipVersion"), "999.1");

  // A different version comes back even to the quiet check.
  announce({{"mac", "999.2"}});
  // Only "mac" was announced anew, so the url from the start of the test still serves. The stored
  // 999.1 differs from 999.2, so the quiet check speaks up, and postponing again overwrites the
  // stored version.
  auto shown = check(true, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].message, "Вышла новая версия Quorix 999.2");
  EXPECT_EQ(prefs::domain().string("skipVersion"), "999.2");
}

TEST_F(UpdateCheckTest, TheAnnouncedLinuxPackageIsNamedAndDownloaded) {
  // The query tells the two uses of the address apart: the alert names the file as
  // quorix_999.1_amd64.deb, without "?from=app", while the address shown and opened keeps it.
  const std::string package = service.origin() + "/files/quorix_999.1_amd64.deb?from=app";
  announce({{"mac", "999.1"}, {"url", download()}, {"linux_url", package}});
  auto shown = check(false, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].informative, "Сейчас установлена " + api::version() +
                               ". Скачайте пакет quorix_999.1_amd64.deb и установите его поверх этой версии. "
                               "Адрес пакета: " + package);
  EXPECT_EQ(launcher->opened, std::vector<std::string>{package});

  // A package address that does not parse leaves the download page.
  announce({{"linux_url", "not a url"}});
  launcher->opened.clear();
  shown = check(false, 0);
  ASSERT_EQ(shown.size(), 1u);
  // With "linux_url" unusable the check does not fail. It falls back to the "url" announced
  // earlier, and the text no longer mentions a package address.
  EXPECT_EQ(shown[0].informative.find("Адрес пакета"), std::string::npos) << shown[0].informative;
  EXPECT_EQ(launcher->opened, std::vector<std::string>{download()});
}

TEST_F(UpdateCheckTest, UpToDateIsToldOnlyByTheMenu) {
  // The installed version itself, a lower one, and a lower one with fewer parts: none of them
  // counts as newer.
  for (const std::string& mac : {api::version(), std::string("0.0.0"), std::string("0")}) {
    announce({{"mac", mac}, {"url", download()}});
    EXPECT_TRUE(check(true).empty()) << mac;
    EXPECT_EQ(check(false), (std::vector<Alert>{{"Установлена последняя версия", "Quorix " + api::version(), {}}}))
        << mac;
  }
  EXPECT_TRUE(launcher->opened.empty());
  // Being up to date stores nothing: the preference removed in SetUp is still absent, not an empty
  // string.
  EXPECT_FALSE(prefs::domain().object("skipVersion"));
}

TEST_F(UpdateCheckTest, UnusableRepliesAndErrorsAreOneFailure) {
  struct Case {
    const char* name;
    nlohmann::json announce;
  };
  // Each case sets both keys, so nothing left from the case before can make up for the one that is
  // missing or malformed.
  const Case cases[] = {
      {"no mac", {{"mac", nullptr}, {"url", "https://quorix.example/download"}}},
      {"no url", {{"mac", "999.1"}, {"url", nullptr}}},
      {"a url that does not parse", {{"mac", "999.1"}, {"url", "https://quorix.example/with space"}}},
  };
  for (const Case& c : cases) {
    announce(c.announce);
    EXPECT_TRUE(check(true).empty()) << c.name;
    EXPECT_EQ(check(false), std::vector<Alert>{kFailure}) << c.name;
  }
  // An error status from the service.
  announce({{"mac", "999.1"}, {"url", download()}});
  loopback::Client control("127.0.0.1", service.port());
  // The failure is set for two requests because two checks follow, the quiet one and then the one
  // from the menu.
  ASSERT_TRUE(control.Post("/dev/fail", R"({"path":"/api/app/version","status":502,"times":2})", "application/json"));
  EXPECT_TRUE(check(true).empty());
  EXPECT_EQ(check(false), std::vector<Alert>{kFailure});
  EXPECT_TRUE(launcher->opened.empty());
}

TEST_F(UpdateCheckTest, OfflineIsAFailureFromTheMenuOnly) {
  // A newer version is announced before the service stops, so the failure comes from the lost
  // connection and not from an unusable reply.
  announce({{"mac", "999.1"}, {"url", download()}});
  service.stop();
  EXPECT_TRUE(check(true).empty());
  EXPECT_EQ(check(false), std::vector<Alert>{kFailure});
}

TEST_F(UpdateCheckTest, NothingIsShownWhenThePresenterIsGone) {
  announce({{"mac", "999.1"}, {"url", download()}});
  bool finished = false;
  std::weak_ptr<AnsweringPresenter> watch = presenter;
  // The check must not keep the presenter alive: once the fixture drops its pointer, the weak one
  // has to expire while the request is still under way. The completion callback runs all the same.
  update::checkUpdate(false, presenter, launcher, [&] { finished = true; });
  presenter.reset();
  ASSERT_TRUE(watch.expired());
  EXPECT_TRUE(pumpUntil([&] { return finished; }, 30));
  EXPECT_TRUE(launcher->opened.empty());
}

// A response without a button gives a null widget, the cast passes the null on, and the title is
// empty. An empty title therefore proves that there is no such button.
std::string buttonTitle(Gtk::MessageDialog& dialog, int response) {
  auto* button = dynamic_cast<Gtk::Button*>(dialog.get_widget_for_response(response));
  return button ? std::string(button->get_label()) : std::string();
}

TEST_F(UpdateCheckTest, TheRealDialogsAskModallyOverTheWindow) {
  announce({{"mac", "999.1"}, {"url", download()}});
  Gtk::Window window;
  window.present();
  auto dialogs = std::make_shared<DialogPresenter>([&window] { return &window; });
  bool finished = false;
  update::checkUpdate(false, dialogs, launcher, [&] { finished = true; });
  // The check does not finish until the dialog is answered, so the wait is for the dialog to
  // appear and not for `finished`.
  ASSERT_TRUE(pumpUntil([&] { return !dialogs->showing().empty(); }, 30));
  Gtk::MessageDialog& dialog = *dialogs->showing().front();
  EXPECT_TRUE(dialog.get_visible());
  EXPECT_TRUE(dialog.get_modal());
  EXPECT_EQ(dialog.get_transient_for(), &window);
  EXPECT_EQ(std::string(dialog.property_text().get_value()), "Вышла новая версия Quorix 999.1");
  EXPECT_EQ(std::string(dialog.property_secondary_text().get_value()),
            "Сейчас установлена " + api::version() +
                ". Скачайте пакет .deb новой версии со страницы загрузки и установите его поверх этой.");
  EXPECT_EQ(buttonTitle(dialog, 0), "Скачать");
  EXPECT_EQ(buttonTitle(dialog, 1), "Позже");
  EXPECT_EQ(buttonTitle(dialog, 2), "");
  // Return presses the first button.
  EXPECT_EQ(window.get_default_widget(), nullptr);
  EXPECT_EQ(dialog.get_default_widget(), dialog.get_widget_for_response(0));
  // Closing is no answer: the operator has to choose.
  dialog.close();
  pumpPending();
  EXPECT_FALSE(finished);
  ASSERT_EQ(dialogs->showing().size(), 1u);
  dialog.response(1);
  // No pumping in between: the answer ends the check and removes the dialog inside response()
  // itself. The `dialog` reference is not used after that.
  EXPECT_TRUE(finished);
  EXPECT_TRUE(dialogs->showing().empty());
  EXPECT_EQ(prefs::domain().string("skipVersion"), "999.1");
  pumpPending();
}

TEST_F(UpdateCheckTest, AOneButtonDialogAnswersWhenClosed) {
  struct Case {
    const char* name;
    bool close;
  };
  for (const Case& c : {Case{"the button", false}, Case{"closed", true}}) {
    // There is no parent window here, and the presenter has to show the dialog without one.
    DialogPresenter dialogs([] { return nullptr; });
    std::optional<int> answer;
    dialogs.present(update::failureAlert(), [&](int button) { answer = button; });
    ASSERT_EQ(dialogs.showing().size(), 1u) << c.name;
    Gtk::MessageDialog& dialog = *dialogs.showing().front();
    EXPECT_EQ(std::string(dialog.property_text().get_value()), "Не удалось проверить обновления");
    EXPECT_EQ(std::string(dialog.property_secondary_text().get_value()), "Нет связи с сервером.");
    EXPECT_EQ(buttonTitle(dialog, 0), "OK");
    if (c.close)
      dialog.close();
    else
      dialog.response(0);
    pumpPending();
    // An empty optional does not equal 0, so a dialog closed without an answer would fail here.
    // Unlike the dialog with two buttons, this one takes closing as its only button.
    EXPECT_EQ(answer, 0) << c.name;
    EXPECT_TRUE(dialogs.showing().empty()) << c.name;
  }
}

}  // namespace
