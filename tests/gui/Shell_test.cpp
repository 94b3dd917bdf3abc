// The shell on real widgets: launch decision, screen flow, footer, sign-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "BuildConfig.h"
#include "app/AppDelegate.h"
#include "app/ScreenFrame.h"
#include "app/rules/ShellRules.h"
#include "devservice/DevService.h"
#include "platform/linux/DesktopPlatform.h"
#include "cabinet/CabinetView.h"
#include "service/API.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/Loopback.h"
#include "support/ManualLoop.h"
#include "support/Pump.h"
#include "support/SignedIn.h"

namespace {

using Screen = AppDelegate::Screen;

// A loopback service that records what reaches it.
class RecordingService {
 public:
  struct Seen {
    std::string method, path, cookie, contentType, body;
  };
  RecordingService() { server_.start(); }
  std::string url() const { return server_.origin(); }
  std::vector<Seen> seen() {
    // The handler and the test share `seen_` under the lock. A copy is returned, so the caller can
    // look through it with no lock held while more requests come in.
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
  // Declared last, so it is destroyed first and no handler can reach a mutex or list already gone.
  // It takes POST alone, which keeps the cabinet's page loads out of the record: a test can expect
  // exactly one entry after a sign-out.
  loopback::Listener server_{[this](const loopback::Request& req, loopback::Response& res) {
                               std::lock_guard lock(mutex_);
                               seen_.push_back({req.method, req.path, req.get_header_value("Cookie"),
                                                req.get_header_value("Content-Type"), req.body});
                               res.set_content("{}", "application/json");
                             },
                             {{"POST"}}};
};

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    // The stored sign-in and preferences outlive a shell, so each test starts by clearing the
    // sign-in.
    SignedIn::forget();
    // A cabinet started here never leaves loopback: by default it finds nobody there.
    prefs::domain().set("server", closed_.origin());
  }
  void TearDown() override {
    // Destroys the shell first, then turns the loop so that widgets whose release was put off go
    // before the next test.
    shell_.reset();
    pumpPending();
  }
  AppDelegate& launch() {
    // The desktop's own facilities, as the client has them, but no application to notify through.
    const std::string id = shell::applicationId(buildconfig::kBundleId, prefs::profile());
    // Keeps the only lasting reference in the fixture, so shell_.reset() in a test really ends the
    // shell, as a restart would.
    shell_ = AppDelegate::create(nullptr, {desktop::makePlatform(nullptr, id, prefs::profile())});
    shell_->launch();
    return *shell_;
  }
  template <class T>
  T* screenAs() {
    // Null when there is no frame or the screen is of another type, so the result also tells which
    // screen is up.
    return shell_->frame() ? dynamic_cast<T*>(&shell_->frame()->screen()) : nullptr;
  }
  // Where the cabinet's page sends what it reports for the alerts.
  CabinetAlerts& pageAlerts() { return *shell_->cabinet()->alerts.lock(); }
  loopback::ClosedPort closed_;
  // Declared after the closed port, so the shell is destroyed while that address is still
  // reserved.
  std::shared_ptr<AppDelegate> shell_;
};

TEST_F(ShellTest, LaunchDecisionPicksTheFirstScreen) {
  struct Case {
    const char* name;
    std::optional<std::string> token, pin;
    Screen screen;
  };
  // Both parts must be usable to reach the PIN screen. The last row's token is present but broken:
  // byte c3 opens a two-byte UTF-8 sequence, and 28 is not a valid second byte.
  for (const Case& c : std::vector<Case>{{"both", "t", SignedIn::kAnyRecord, Screen::pinUnlock},
                                         {"empty token", "", SignedIn::kAnyRecord, Screen::login},
                                         {"token only", "t", std::nullopt, Screen::login},
                                         {"pin only", std::nullopt, SignedIn::kAnyRecord, Screen::login},
                                         {"non-UTF-8 token", "\xc3\x28", SignedIn::kAnyRecord, Screen::login}}) {
    // The rows share one test, so the fixture's own steps are repeated by hand for each. The test
    // framework runs them once more around the whole, so both must bear repeating.
    SetUp();
    if (c.token) store::save("token", *c.token);
    if (c.pin) store::save("pin", *c.pin);
    // Starts above zero so that the reset expected on the way to the sign-in can be seen.
    prefs::domain().set("pinFailures", 2);
    auto& shell = launch();
    EXPECT_EQ(shell.screen(), c.screen) << c.name;
    if (c.screen == Screen::pinUnlock) {
      auto* pin = screenAs<PinView>();
      ASSERT_NE(pin, nullptr) << c.name;
      EXPECT_EQ(pin->model()->mode(), PinModel::Mode::unlock);
    } else {
      auto* login = screenAs<LoginView>();
      ASSERT_NE(login, nullptr) << c.name;
      EXPECT_EQ(login->model()->note(), "");
      // When one half is missing or unusable, the other is wiped too, so the next launch does not
      // meet a half-stored sign-in.
      EXPECT_FALSE(store::read("token")) << c.name;
      EXPECT_FALSE(store::read("pin")) << c.name;
      EXPECT_EQ(prefs::domain().integer("pinFailures"), 0) << c.name;
    }
    TearDown();
  }
}

TEST_F(ShellTest, WindowAndFooter) {
  auto& shell = launch();
  auto& window = shell.window();
  EXPECT_EQ(std::string(window.get_title()), "Quorix");
  int w = 0, h = 0;
  // The size request is the smallest size the window allows; the default size read next is the one
  // it opens with.
  window.get_size_request(w, h);
  EXPECT_EQ(w, 900);
  EXPECT_EQ(h, 600);
  window.get_default_size(w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 820);
  EXPECT_EQ(std::string(shell.frame()->versionLabel().get_text()),
            "Quorix " + api::version() + " · сборка " + api::build());
  // Closing hides the window and keeps everything running.
  EXPECT_TRUE(window.get_visible());
  // Sends the same close request as the title bar's button. The window object has to survive it,
  // because reopen() shows that object again.
  window.close();
  pumpPending();
  EXPECT_FALSE(window.get_visible());
  EXPECT_EQ(shell.screen(), Screen::login);
  shell.reopen();
  EXPECT_TRUE(window.get_visible());
}

TEST_F(ShellTest, WholeSignInAgainstTheLocalServiceThenUnlockAfterARestart) {
  devservice::DevService service;
  // Port 0 lets the system pick a free one, so the origin is known only after the start.
  ASSERT_TRUE(service.start(0));
  // Takes the place of the closed port from SetUp, and has to be there before the launch.
  prefs::domain().set("server", service.origin());
  auto& shell = launch();

  // The address, typed into the field as the operator would.
  auto* login = screenAs<LoginView>();
  ASSERT_NE(login, nullptr);
  // The leading space is deliberate: the address stored further down must come out without it.
  login->emailEntry().set_text(" operator@example.com");
  g_signal_emit_by_name(login->emailEntry().gobj(), "activate");  // Return in the field
  ASSERT_TRUE(pumpUntil([&] { return login->model()->step() == LoginModel::Step::code; }));
  loopback::Client mailbox("127.0.0.1", service.port());
  auto mail = mailbox.Get("/dev/mailbox/latest?email=operator@example.com");
  ASSERT_TRUE(mail);
  // A reply without a code gives an empty string, which the length check below turns into a clear
  // failure.
  std::string code = nlohmann::json::parse(mail->body).value("code", "");
  ASSERT_EQ(code.size(), 6u);
  // Filling in all six digits is enough to submit; no button is pressed.
  login->codeField().input().set_text(code);
  ASSERT_TRUE(pumpUntil([&] { return shell.screen() == Screen::pinCreate; }));
  // The token is stored as soon as the code is accepted, before a PIN exists. A launch at this
  // point would find a token alone and go back to the sign-in.
  EXPECT_TRUE(store::readToken());
  EXPECT_EQ(prefs::domain().string("email"), "operator@example.com");

  // A new PIN, typed twice.
  auto* create = screenAs<PinView>();
  // The fourth digit completes the entry and switches to confirming at once, with no loop turn
  // needed. The same field then takes the repeat.
  create->pinField().input().set_text("2468");
  EXPECT_EQ(create->model()->mode(), PinModel::Mode::confirm);
  create->pinField().input().set_text("2468");
  ASSERT_TRUE(pumpUntil([&] { return shell.screen() == Screen::cabinet; }));
  ASSERT_NE(shell.cabinet(), nullptr);
  EXPECT_EQ(shell.cabinet()->delegate, &shell);

  // A restart asks for the PIN and lets the right one in.
  shell_.reset();
  // Lets the first shell's leftovers go before a second one starts in the same process.
  pumpPending();
  auto& again = launch();
  // Token and PIN both survived the first shell, so the sign-in is skipped.
  ASSERT_EQ(again.screen(), Screen::pinUnlock);
  screenAs<PinView>()->pinField().input().set_text("2468");
  EXPECT_TRUE(pumpUntil([&] { return again.screen() == Screen::cabinet; }));
  service.stop();
}

// A service whose cabinet page answers as `page` says; it records the paths asked for.
class PageService {
 public:
  explicit PageService(std::function<void(loopback::Response&)> page) : page_(std::move(page)) { server_.start(); }
  std::string url() const { return server_.origin(); }
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  int askedFor(const std::string& path) {
    auto all = asked();
    // Counts on a copy and matches the path exactly, which lets a test tell "not loaded yet",
    // "loaded" and "loaded twice" apart.
    return static_cast<int>(std::count(all.begin(), all.end(), path));
  }

 private:
  std::function<void(loopback::Response&)> page_;
  std::mutex mutex_;
  std::vector<std::string> asked_;
  loopback::Listener server_{[this](const loopback::Request& req, loopback::Response& res) {
                               {
                                 // The lock covers just the record and is released before the
                                 // page's own code runs, so asked() never waits for a page to be
                                 // written.
                                 std::lock_guard lock(mutex_);
                                 asked_.push_back(req.path);
                               }
                               if (req.path == "/app") return page_(res);
                               // Other paths get an empty page, so a redirect to "/login" ends on
                               // something that loads.
                               res.set_content("<html></html>", "text/html");
                             },
                             {.methods = {"GET"}, .keepAliveMaxCount = 1, .keepAliveSeconds = 1}};
};

// The unlock screen on the manual clock: the right PIN typed, its check awaited.
class UnlockTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Installed before the launch, so the timers the shell starts wait for this clock.
    loop_ = ManualLoop::install();
  }
  // Returns with the PIN accepted but the pause after it not yet over, since the clock is never
  // advanced here. The tests move it themselves.
  AppDelegate& unlockWith(PageService& service) {
    prefs::domain().set("server", service.url());
    // The address and the sign-in must both be stored before launch(), which picks the first
    // screen from them.
    SignedIn{.pin = "2468"}.save();
    auto& shell = launch();
    loop_->drain();  // the warm-up
    EXPECT_EQ(shell.screen(), Screen::pinUnlock);
    auto* pin = screenAs<PinView>();
    pin->pinField().input().set_text("2468");
    // The PIN is compared on a worker that posts its outcome to the manual loop. Waiting for posts
    // takes it in without moving the clock, so the pause cannot run out by accident.
    auto model = pin->model();
    while (model->busy()) EXPECT_TRUE(loop_->waitForPost()) << "no outcome from the PIN worker";
    EXPECT_EQ(model->state(), FieldState::ok);
    return shell;
  }
  std::shared_ptr<ManualLoop> loop_;
};

// The page loads while the accepted PIN is on screen; the cabinet that loaded it is the one
// shown after the pause, with what the page said meanwhile.
TEST_F(UnlockTest, TheRightPinStartsThePageWhileTheScreenStays) {
  // The page reports the rail first and the badge second, so once the badge is seen the rail's
  // message has been sent too, and its absence from the frame means something.
  PageService service([](loopback::Response& res) {
    res.set_content("<html><body><script>"
                    "var q = window.webkit.messageHandlers.quorix;"
                    "q.postMessage({type: 'rail', width: 200});"
                    "q.postMessage({type: 'badge', unread: 5, inbox: 1});"
                    "</script></body></html>",
                    "text/html");
  });
  auto& shell = unlockWith(service);
  EXPECT_EQ(service.askedFor("/app"), 0) << "nothing of the service's before the right PIN";
  // The badge is the first outward sign that the page has run. It reaches the shell although the
  // cabinet is not shown yet.
  ASSERT_TRUE(pumpUntil([&] { return shell.badge() == std::optional<std::string>("5"); }));
  EXPECT_EQ(service.askedFor("/app"), 1);
  EXPECT_EQ(shell.screen(), Screen::pinUnlock);
  ASSERT_NE(screenAs<PinView>(), nullptr);
  EXPECT_EQ(shell.frame()->railWidth(), 0);  // the PIN screen has no rail
  // Until the switch the shell does not give out the waiting cabinet, even though its page is
  // loaded.
  EXPECT_EQ(shell.cabinet(), nullptr);

  // Lets the pause run out. The switch happens within this call, so the checks below need no
  // pumping.
  loop_->advance(0.25);
  ASSERT_EQ(shell.screen(), Screen::cabinet);
  ASSERT_NE(shell.cabinet(), nullptr);
  EXPECT_EQ(shell.cabinet()->delegate, &shell);
  EXPECT_EQ(&shell.frame()->screen(), shell.cabinet());
  // The width reported during the pause was kept and is applied now that the cabinet is on screen.
  EXPECT_EQ(shell.frame()->railWidth(), 200);
  const char* uri = webkit_web_view_get_uri(shell.cabinet()->web());
  EXPECT_EQ(uri ? std::string(uri) : "", service.url() + "/app");
  // Gives a second load the chance to show up before the count is read.
  pumpPending();
  EXPECT_EQ(service.askedFor("/app"), 1);  // loaded once
}

// The page sends the operator to the sign-in before the pause is over: the sign-in stays,
// with the page's reason.
TEST_F(UnlockTest, SignedOutDuringThePauseStaysSignedOut) {
  // Answers the cabinet's first request with a redirect to the sign-in, as when the session was
  // ended from another place.
  PageService service([](loopback::Response& res) {
    res.status = 302;
    res.set_header("Location", "/login?reason=elsewhere");
  });
  auto& shell = unlockWith(service);
  // Only GLib's loop turns here; the manual clock stands still, so this happens inside the pause.
  ASSERT_TRUE(pumpUntil([&] { return shell.screen() == Screen::login; }));
  // Now the moment comes at which the cabinet would have been shown. It must not replace the
  // sign-in.
  loop_->advance(0.25);
  EXPECT_EQ(shell.screen(), Screen::login);
  EXPECT_EQ(shell.cabinet(), nullptr);
  EXPECT_EQ(screenAs<LoginView>()->model()->note(), shell::kNoteElsewhere);
  EXPECT_FALSE(store::read("token"));
}

TEST_F(ShellTest, FiveWrongPinsLeadBackToTheEmailSignIn) {
  SignedIn{.pin = "2468"}.save();
  auto& shell = launch();
  auto model = screenAs<PinView>()->model();
  // Four wrong attempts leave the PIN screen up. Each has to be finished before the next, since
  // the count grows with the outcome and not with the typing.
  for (int i = 0; i < 4; ++i) {
    model->entered("0000");
    ASSERT_TRUE(pumpUntil([&] { return !model->busy(); }));  // compared on a worker
    EXPECT_EQ(shell.screen(), Screen::pinUnlock);
  }
  // The fifth is awaited by its effect, the change of screen, and not by the model's busy state.
  model->entered("0000");
  EXPECT_TRUE(pumpUntil([&] { return shell.screen() == Screen::login; }));
  EXPECT_EQ(shell.screen(), Screen::login);
  EXPECT_EQ(screenAs<LoginView>()->model()->note(), shell::kNoteForgotPin);
  EXPECT_FALSE(store::read("token"));
  EXPECT_FALSE(store::read("pin"));
}

TEST_F(ShellTest, CabinetStartAppliesStoredZoomAndNeedsAToken) {
  SignedIn{}.save();
  prefs::domain().set("zoom", 1.3);
  auto& shell = launch();
  // Called directly, this goes past the PIN screen the launch has shown, which lets the tests
  // reach the cabinet without typing a PIN.
  shell.startCabinet();
  ASSERT_EQ(shell.screen(), Screen::cabinet);
  EXPECT_DOUBLE_EQ(shell.cabinet()->pageZoom(), 1.3);
  prefs::domain().remove("zoom");

  // The token is read from the store at each start, so removing it under a running shell is enough
  // to send the next start to the sign-in.
  store::remove("token");
  shell.startCabinet();
  EXPECT_EQ(shell.screen(), Screen::login);
  EXPECT_EQ(shell.cabinet(), nullptr);
  EXPECT_TRUE(store::read("pin"));  // nothing is deleted on this path
}

TEST_F(ShellTest, BadgeAndRailFollowTheCabinet) {
  SignedIn{}.save();
  auto& shell = launch();
  shell.startCabinet();
  struct Badge {
    long long count;
    std::optional<std::string> label;
  };
  // Zero and below show no badge, 99 is the last count shown as it is, and from 100 on the label
  // stays at "99+".
  for (const Badge& b : std::vector<Badge>{{-1, std::nullopt}, {0, std::nullopt}, {1, "1"}, {7, "7"},
                                           {99, "99"}, {100, "99+"}, {150, "99+"}}) {
    pageAlerts().badge(b.count);
    EXPECT_EQ(shell.badge(), b.label) << b.count;
  }
  // A negative width is taken as no rail, so -5 gives 0.
  for (auto [width, expected] : std::vector<std::pair<double, int>>{{-5, 0}, {0, 0}, {264, 264}}) {
    shell.cabinetRail(width);
    EXPECT_EQ(shell.frame()->railWidth(), expected) << width;
  }
  // The rail still has the 264 of the last row above, so the lock below is checked against both a
  // rail and a badge.
  pageAlerts().badge(3);
  shell.lock();  // a new overlay keeps the frame and the badge
  EXPECT_EQ(shell.frame()->railWidth(), 264);
  EXPECT_EQ(shell.badge(), "3");
  shell.startCabinet();  // a new frame starts with no rail
  EXPECT_EQ(shell.frame()->railWidth(), 0);
  // The badge belongs to a running cabinet: with none left, an old unread count must not stay on
  // show.
  shell.stopCabinet();
  EXPECT_EQ(shell.badge(), std::nullopt);
}

// A cabinet the shell leaves (replaced by a new one, or by the sign-in) hears nothing more and
// tells nobody anything, though its frame lets it go only once the main loop turns.
TEST_F(ShellTest, ACabinetLeftBehindIsNoLongerHeard) {
  SignedIn{}.save();
  auto& shell = launch();
  // Checks every link by which a cabinet can reach the shell here: its delegate, its weak pointer
  // to the alerts and its sound callback. All three must be cut together.
  auto expectHeard = [&](Cabinet* cabinet, bool heard, const char* when) {
    EXPECT_EQ(cabinet->delegate, heard ? &shell : nullptr) << when;
    EXPECT_EQ(cabinet->alerts.expired(), !heard) << when;
    EXPECT_EQ(static_cast<bool>(cabinet->onSound), heard) << when;
  };
  shell.startCabinet();
  // A plain pointer that is used after the cabinet has been replaced. That works because the frame
  // frees it on a later loop turn, so nothing may pump the loop before the last expectHeard().
  Cabinet* first = shell.cabinet();
  ASSERT_NE(first, nullptr);
  expectHeard(first, true, "shown");
  shell.lock();
  shell.startCabinet();  // under the PIN, a new cabinet takes the frame
  Cabinet* second = shell.cabinet();
  // The first cabinet still exists at this point, so the two addresses cannot coincide by reuse.
  ASSERT_NE(second, first);
  expectHeard(first, false, "replaced");
  expectHeard(second, true, "the new one");
  shell.logout("");
  expectHeard(second, false, "signed out");
  EXPECT_EQ(shell.cabinet(), nullptr);
  // Here the cabinets left behind are really released; the pointers above must not be used after
  // this.
  pumpPending();
}

TEST_F(ShellTest, LockLaysOnePinOverlayOverTheCabinet) {
  SignedIn{}.save();
  auto& shell = launch();
  shell.lock();  // no cabinet yet
  EXPECT_EQ(shell.lockView(), nullptr);
  shell.startCabinet();
  shell.lock();
  Gtk::Widget* overlay = shell.lockView();
  ASSERT_NE(overlay, nullptr);
  // Locking twice must keep the same overlay: a second one on top would ask for the PIN again
  // after the first was passed.
  shell.lock();
  EXPECT_EQ(shell.lockView(), overlay);
  EXPECT_EQ(overlay->get_parent(), &shell.frame()->area());
  // A lock is a layer over the cabinet and not a screen of its own, so the screen stays as it was.
  EXPECT_EQ(shell.screen(), Screen::cabinet);
  // The stored record fits no PIN this test knows, so a real one is set. That works with the
  // overlay already up, because the comparison uses what is stored when the PIN is entered.
  store::setPin("1234");
  dynamic_cast<PinView*>(overlay)->model()->entered("1234");
  ASSERT_TRUE(pumpUntil([&] { return shell.lockView() == nullptr; }));
  EXPECT_EQ(shell.screen(), Screen::cabinet);
  pumpPending();
}

TEST_F(ShellTest, MenuItemsAndTheKeyboardFollowTheScreen) {
  auto app = Gtk::Application::create("ru.quorix.Quorix.ShellMenuTest", Gio::Application::Flags::NON_UNIQUE);
  // Registering runs the application's startup, which GTK requires before a window is added to it.
  ASSERT_TRUE(app->register_application());
  store::save("token", "t");
  store::save("pin", SignedIn::kAnyRecord);
  const std::string id = shell::applicationId(buildconfig::kBundleId, prefs::profile());
  // Built by hand because launch() passes no application, and without one there are no actions or
  // menu bar to check.
  shell_ = AppDelegate::create(app, {desktop::makePlatform(nullptr, id, prefs::profile())});
  shell_->launch();
  auto& shell = *shell_;
  EXPECT_EQ(app->get_menubar(), shell.menubar().model);
  EXPECT_TRUE(shell.window().get_show_menubar());
  EXPECT_EQ(shell.window().get_application(), app);
  auto enabled = [&](const char* name) { return app->lookup_action(name)->get_enabled(); };
  // The items fall into two groups that change apart: those for the page and those for the PIN.
  // Signing out and quitting must stay possible in every state checked.
  auto expectItems = [&](const char* when, bool cabinetItems, bool pinItems) {
    EXPECT_EQ(enabled("reload"), cabinetItems) << when;
    EXPECT_EQ(enabled("zoom-in"), cabinetItems) << when;
    EXPECT_EQ(enabled("lock"), pinItems) << when;
    EXPECT_EQ(enabled("change-pin"), pinItems) << when;
    EXPECT_TRUE(enabled("logout")) << when;
    EXPECT_TRUE(enabled("quit")) << when;
  };
  expectItems("PIN unlock", false, false);

  shell.startCabinet();
  expectItems("cabinet", true, true);
  GtkWidget* web = GTK_WIDGET(shell.cabinet()->web());
  // Puts the focus on the page first, so that the unlock has a place to return it to.
  gtk_widget_grab_focus(web);
  // The window's focus widget: without a window manager the window need not be active, and
  // newer GTK reports has-focus only in an active one.
  ASSERT_TRUE(gtk_widget_is_focus(web));

  shell.lock();
  // Reload and zoom still work on the page beneath, while locking again or changing the PIN makes
  // no sense until the right one is given.
  expectItems("locked", true, false);
  Gtk::Widget* focus = shell.window().get_focus();
  // The focus may sit on the overlay itself or on a field inside it; either way the keys go to the
  // PIN.
  EXPECT_TRUE(focus && (focus == shell.lockView() || focus->is_ancestor(*shell.lockView())));
  // The covered page must refuse the focus, or keys typed at the lock could reach it.
  EXPECT_FALSE(gtk_widget_grab_focus(web));

  store::setPin("1234");
  dynamic_cast<PinView*>(shell.lockView())->model()->entered("1234");
  ASSERT_TRUE(pumpUntil([&] { return shell.lockView() == nullptr; }));  // compared on a worker
  expectItems("unlocked", true, true);
  // Back to the page, or to the setup card when its question came in while the PIN was
  // being compared: then the card covers the page.
  if (Gtk::Widget* setup = shell.setupView()) {
    Gtk::Widget* now = shell.window().get_focus();
    EXPECT_TRUE(now && (now == setup || now->is_ancestor(*setup)));
  } else {
    EXPECT_TRUE(gtk_widget_is_focus(web));
  }

  shell.logout("");
  expectItems("signed out", false, false);
  pumpPending();
}

TEST_F(ShellTest, ForgottenPinSignsOutWithItsNote) {
  RecordingService service;
  prefs::domain().set("server", service.url());
  SignedIn{.token = "secret-token"}.save();
  auto& shell = launch();
  shell.startCabinet();
  shell.lock();
  // The sign-out shows at once: the sign-in, its note and the wiped token are checked with no loop
  // turn between, and the request to the service is awaited last.
  dynamic_cast<PinView*>(shell.lockView())->model()->forgot();
  EXPECT_EQ(shell.screen(), Screen::login);
  EXPECT_EQ(screenAs<LoginView>()->model()->note(), shell::kNoteForgotPin);
  EXPECT_EQ(shell.lockView(), nullptr);
  EXPECT_FALSE(store::read("token"));
  EXPECT_TRUE(pumpUntil([&] { return !service.seen().empty(); }));
}

TEST_F(ShellTest, SignOutOfflineShowsSignInAtOnce) {
  // Nothing listens at this address, so the sign-out request cannot succeed and the checks below
  // do not depend on it.
  prefs::domain().set("server", closed_.origin());
  SignedIn{}.save();
  // Failures counted under the old sign-in must not carry over to the next one.
  prefs::domain().set("pinFailures", 3);
  auto& shell = launch();
  shell.startCabinet();
  shell.logout("");
  EXPECT_EQ(shell.screen(), Screen::login);
  EXPECT_EQ(screenAs<LoginView>()->model()->note(), "");
  EXPECT_FALSE(store::read("token"));
  EXPECT_FALSE(store::read("pin"));
  EXPECT_EQ(prefs::domain().integer("pinFailures"), 0);
  EXPECT_EQ(shell.cabinet(), nullptr);
}

TEST_F(ShellTest, SignOutSendsTheTokenAsSessionCookie) {
  RecordingService service;
  prefs::domain().set("server", service.url());
  SignedIn{.token = "tok.ABC-9"}.save();
  auto& shell = launch();
  shell.startCabinet();
  shell.logout("");
  EXPECT_EQ(shell.screen(), Screen::login);  // without waiting for the reply
  // The token is already gone from the store by then, so the request has to carry its own copy.
  ASSERT_TRUE(pumpUntil([&] { return !service.seen().empty(); }));
  auto seen = service.seen();
  // Exactly one request, which also shows that the sign-out is not sent twice. The ASSERT guards
  // the indexing below.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/api/auth/logout");
  // The token goes into the cookie as it is: the dot, the dash and the letter case arrive
  // unchanged.
  EXPECT_EQ(seen[0].cookie, "quorix_sid=tok.ABC-9");
  EXPECT_EQ(seen[0].contentType, "application/json");
  EXPECT_EQ(seen[0].body, "{}");
}

TEST_F(ShellTest, SignedOutByThePageSendsNoRequest) {
  RecordingService service;
  prefs::domain().set("server", service.url());
  SignedIn{}.save();
  auto& shell = launch();
  shell.startCabinet();
  // Stands for the page reporting that its session is over. The service knows that already, so
  // unlike logout() with a token this must send nothing.
  shell.cabinetSignedOut(shell::kNoteSessionOver);
  EXPECT_EQ(shell.screen(), Screen::login);
  EXPECT_EQ(screenAs<LoginView>()->model()->note(), shell::kNoteSessionOver);
  EXPECT_FALSE(store::read("token"));
  EXPECT_FALSE(store::read("pin"));
  // A logout with no token sends nothing either; then make sure nothing arrived.
  shell.logout("");
  pumpPending();
  EXPECT_TRUE(service.seen().empty());
}

TEST_F(ShellTest, SignInCompletionStoresEvenWhenTheShellIsGone) {
  launch();
  // Takes a copy of the callback, which stays usable after the model and its view are destroyed
  // with the shell.
  auto onLogin = screenAs<LoginView>()->model()->onLogin();
  std::weak_ptr<AppDelegate> weak = shell_;
  shell_.reset();
  // The callback still exists here, so this proves that it does not keep the shell alive.
  ASSERT_TRUE(weak.expired());
  // A reply that arrives after the shell has gone must still be stored, or the operator would have
  // to ask for a new code at the next launch.
  onLogin("late-token", "late@example.com");
  EXPECT_EQ(store::readToken(), "late-token");
  EXPECT_EQ(prefs::domain().string("email"), "late@example.com");
}

}  // namespace
