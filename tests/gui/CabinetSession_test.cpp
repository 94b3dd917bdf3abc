// The cabinet page's session: cookie and user agent, a fresh store per view, the offline banner
// and its retry, zoom, routes and calls into the page.
#include "service/API.h"
#include "gui/CabinetFixture.h"

namespace cabinettest {
namespace {

TEST_F(CabinetTest, FirstRequestCarriesTheSessionCookieAndTheUserAgent) {
  open("tok-1");
  ASSERT_TRUE(waitLoaded());
  // Valid only after waitLoaded: before that the list of requests may still be empty.
  auto first = server.seen().front();
  EXPECT_EQ(first.path, "/app");
  EXPECT_NE(first.cookie.find("quorix_sid=tok-1"), std::string::npos) << first.cookie;
  EXPECT_NE(first.userAgent.find("Quorix-Mac/" + api::version()), std::string::npos) << first.userAgent;
  EXPECT_FALSE(view->offlineShown());
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view->web())));

  WebKitSettings* settings = webkit_web_view_get_settings(view->web());
  EXPECT_FALSE(webkit_settings_get_javascript_can_open_windows_automatically(settings));
  EXPECT_FALSE(webkit_settings_get_media_playback_requires_user_gesture(settings));
  // The two features are looked up by identifier among all that the engine offers. One that this
  // WebKit does not list is passed over without failing the test.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string id = webkit_feature_get_identifier(feature);
    if (id == "PageVisibilityBasedProcessSuppression" || id == "HiddenPageDOMTimerThrottling") {
      EXPECT_FALSE(webkit_settings_get_feature_enabled(settings, feature)) << id << " slows a hidden page";
    }
  }
  // The list belongs to the caller, while the features taken from it belong to the list, so it is
  // released only after the loop.
  webkit_feature_list_unref(features);
  EXPECT_TRUE(webkit_network_session_is_ephemeral(webkit_web_view_get_network_session(view->web())));
}

// Russian and English, from the system's dictionaries: a language without one is not listed.
// The dictionaries are loaded once a text field of the page takes the focus.
TEST_F(CabinetTest, TextFieldsAreSpellCheckedInRussianAndEnglish) {
  open("tok-1");
  ASSERT_TRUE(waitLoaded());
  WebKitWebContext* context = webkit_web_view_get_context(view->web());
  EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(context));
  // Reads the list afresh at each call, since it fills only later. WebKit returns a
  // null-terminated array, or null when no language is set, which becomes an empty vector.
  auto languages = [context] {
    std::vector<std::string> out;
    if (const gchar* const* list = webkit_web_context_get_spell_checking_languages(context))
      for (; *list; ++list) out.push_back(*list);
    return out;
  };
  script("const b = document.createElement('button'); document.body.append(b); b.focus(); 1");
  script("const t = document.createElement('textarea'); document.body.append(t); t.focus(); 1");
  EXPECT_TRUE(pumpUntil([&] { return !languages().empty(); }));
  // The comparison includes the order, Russian before English.
  EXPECT_EQ(languages(), (std::vector<std::string>{"ru_RU", "en_US"}))
      << "scripts/install-deps.sh installs hunspell-ru and hunspell-en-us";
}

TEST_F(CabinetTest, TheSessionCookieReachesTheServiceButNotThePagesScript) {
  server.reply("/api/ping", {200, "{}", "application/json"});
  open("secret-token");
  ASSERT_TRUE(waitLoaded());
  // indexOf gives -1 when the text is absent. The value and the name are looked for separately, so
  // neither may show up in document.cookie.
  EXPECT_EQ(script("String(document.cookie.indexOf('secret-token'))"), "-1");
  EXPECT_EQ(script("String(document.cookie.indexOf('quorix_sid'))"), "-1");
  // The badge is posted only after the fetch has been answered, so waiting for it also guarantees
  // that the server has recorded the request.
  script("fetch('/api/ping', {credentials: 'same-origin'}).then(function() { post({type: 'badge', unread: 5}); }); 1");
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"badge 5"});
  // Without this the loop below would pass even if the request had never come.
  ASSERT_EQ(server.count("/api/ping"), 1u);
  for (const auto& seen : server.seen())
    if (seen.path == "/api/ping") {
      // Exact equality, so the session cookie is the only one sent.
      EXPECT_EQ(seen.cookie, "quorix_sid=secret-token");
    }
}

TEST_F(CabinetTest, EveryViewStartsWithAnEmptyStore) {
  open("first");
  ASSERT_TRUE(waitLoaded());
  script("document.cookie = 'left=over; path=/; max-age=3600'; localStorage.setItem('k', 'v')");
  // Confirms that the first view really stored the cookie; otherwise its absence from the second
  // view would prove nothing.
  EXPECT_NE(script("document.cookie").find("left=over"), std::string::npos);

  view.reset();
  // A view dropped before its cookie is stored never asks for the page.
  view = std::make_unique<CabinetView>("dropped", platform());
  // The main loop is not run between creating this view and dropping it, so its cookie has had no
  // chance to be stored.
  view.reset();
  open("second");
  // The count runs over the whole test, not per view: 2 is the first view's load plus this one.
  ASSERT_TRUE(waitLoaded(2));
  for (const auto& seen : server.seen()) {
    EXPECT_EQ(seen.cookie.find("dropped"), std::string::npos) << seen.cookie;
  }
  auto last = server.seen().back();
  // Equality rules out both the earlier session and the left=over cookie.
  EXPECT_EQ(last.cookie, "quorix_sid=second");
  EXPECT_EQ(script("String(localStorage.getItem('k'))"), "null");
}

TEST_F(CabinetTest, AStoppedServiceShowsTheBannerAndTheRetryBringsThePageBack) {
  open();
  ASSERT_TRUE(waitLoaded());
  server.stop();
  view->load();  // as the reload command does
  ASSERT_TRUE(pumpUntil([&] { return view->offlineShown(); }));
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(view->web())));
  // Taken after the failed load, so the checks below count only requests made from here on.
  const size_t requests = server.count("/app");

  server.start();
  // The timers run on the test's own clock, so no real time passes. 4.9 and then 0.1 bracket the
  // 5-second retry from both sides, and pumpPending gives a reload that came too early the chance
  // to show itself.
  loop->advance(4.9);
  pumpPending();
  EXPECT_EQ(server.count("/app"), requests) << "no reload before 5 seconds";
  loop->advance(0.1);
  ASSERT_TRUE(pumpUntil([&] { return !view->offlineShown(); }));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view->web())));
  // Exactly one more request: the retry loads the page once and doesn't repeat after succeeding.
  EXPECT_EQ(server.count("/app"), requests + 1);
  EXPECT_EQ(script("document.title"), "cabinet");
}

TEST_F(CabinetTest, FailuresInARowArmOneRetry) {
  server.stop();
  open();
  ASSERT_TRUE(pumpUntil([&] { return view->offlineShown() && finished >= 1; }));
  // The first failure came from open, so attempts 2 and 3 are retries. Waiting for each to finish
  // before moving the clock again matters, because the next retry is armed only by that failure.
  for (size_t attempt = 2; attempt <= 3; ++attempt) {
    loop->advance(5);  // each retry fails again
    ASSERT_TRUE(pumpUntil([&] { return finished >= attempt; }));
  }
  EXPECT_TRUE(view->offlineShown());
  // One retry plus the load deadline of the attempt under way, never more.
  EXPECT_LE(loop->activeTimers(), 2u);
  server.start();
  loop->advance(5);
  ASSERT_TRUE(pumpUntil([&] { return !view->offlineShown(); }));
  // Attempts made while the server was stopped never reached it, so the single request is the last
  // retry. Retries that had piled up would show as more.
  EXPECT_EQ(server.count("/app"), 1u);
}

TEST_F(CabinetTest, AnEndedContentProcessReloadsThePage) {
  open();
  ASSERT_TRUE(waitLoaded());
  webkit_web_view_terminate_web_process(view->web());
  // The reload must be pending before the clock moves, or the advance would pass before the timer
  // exists.
  ASSERT_TRUE(pumpUntil([&] { return view->reloadAfterCrashPending(); }));
  loop->advance(0.99);
  EXPECT_EQ(server.count("/app"), 1u) << "a second first";
  loop->advance(0.01);
  ASSERT_TRUE(waitLoaded(2));
  EXPECT_FALSE(view->offlineShown());
  EXPECT_FALSE(view->crashShown());
}

TEST_F(CabinetTest, FiveEndsWithinTwoMinutesShowTheCrashBannerUntilTheOperatorReloads) {
  open();
  ASSERT_TRUE(waitLoaded());
  // Each round ends the process, waits out the doubled delay and lets the page load again.
  // Together the delays take 1 + 2 + 4 + 8 = 15 seconds of the test's clock, so the fifth end
  // falls well within the two minutes.
  for (size_t i = 1; i <= 4; ++i) {
    webkit_web_view_terminate_web_process(view->web());
    ASSERT_TRUE(pumpUntil([&] { return view->reloadAfterCrashPending(); })) << i;
    loop->advance(1 << (i - 1));  // 1, 2, 4, 8 s
    ASSERT_TRUE(waitLoaded(i + 1)) << i;
  }
  webkit_web_view_terminate_web_process(view->web());
  ASSERT_TRUE(pumpUntil([&] { return view->crashShown(); }));
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(view->web())));
  EXPECT_EQ(view->crashBanner().button().get_label(), "Перезагрузить");
  loop->advance(600);
  pumpPending();
  // The five are the first load and the four automatic reloads.
  EXPECT_EQ(server.count("/app"), 5u) << "no reload after the fifth end";

  view->crashBanner().button().activate();
  ASSERT_TRUE(waitLoaded(6));
  EXPECT_FALSE(view->crashShown());
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(view->web())));
  // This is the sixth end within the test, yet it arms a reload instead of showing the banner,
  // because the operator's reload cleared the count.
  webkit_web_view_terminate_web_process(view->web());
  ASSERT_TRUE(pumpUntil([&] { return view->reloadAfterCrashPending(); })) << "counted afresh";
}

TEST_F(CabinetTest, ZoomStaysInRangeTellsThePageAndIsStored) {
  open();
  ASSERT_TRUE(waitLoaded());
  view->zoom(0.1);
  EXPECT_DOUBLE_EQ(view->pageZoom(), 1.1);
  EXPECT_DOUBLE_EQ(prefs::domain().real("zoom"), 1.1);
  // The page itself reports the resize, so this shows that the zoom reached its script and not
  // just the view.
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(delegate.calls.back(), "actionResult resize ok client");

  // At the upper limit a further step would give 2.1 and is held at 2.0; below, 0.6 less 0.1 is
  // held at 0.6, and the held value is what gets stored.
  view->setPageZoom(2.0);
  view->zoom(0.1);
  EXPECT_DOUBLE_EQ(view->pageZoom(), 2.0);
  view->setPageZoom(0.6);
  view->zoom(-0.1);
  EXPECT_DOUBLE_EQ(view->pageZoom(), 0.6);
  EXPECT_DOUBLE_EQ(prefs::domain().real("zoom"), 0.6);
  // No step given means back to the normal size, whatever the zoom was.
  view->zoom(std::nullopt);
  EXPECT_DOUBLE_EQ(view->pageZoom(), 1.0);
  EXPECT_DOUBLE_EQ(prefs::domain().real("zoom"), 1.0);
  // The limits also hold for a value set directly, not only for steps.
  view->setPageZoom(7);
  EXPECT_DOUBLE_EQ(view->pageZoom(), 2.0);
}

TEST_F(CabinetTest, RoutesAndPageCallsArriveQuoted) {
  open();
  ASSERT_TRUE(waitLoaded());
  // The second route would close a double-quoted string and run its own call. The third holds a
  // single quote, a backslash, a closing script tag and U+2028, a line separator that older
  // JavaScript did not allow inside a string.
  const std::vector<std::string> routes = {"#/dialogs", "#/x\");alert(1);//", "#/a'b\\c</script>\u2028"};
  for (const auto& route : routes) {
    delegate.calls.clear();
    view->open(route);
    ASSERT_TRUE(waitCalls(1)) << route;
    // The page reports its hash percent-encoded where needed, so the report is compared with the
    // page's own reading, and the next check decodes it to get the route back unchanged.
    EXPECT_EQ(delegate.calls[0], "actionResult hash ok " + script("location.hash")) << route;
    EXPECT_EQ(script("decodeURIComponent(location.hash)"), route);
  }

  delegate.calls.clear();
  view->run("reply", {"42", "t-1", "Да, \"сейчас\" \\ </script>\n😀", "reply"});
  ASSERT_TRUE(waitCalls(1));
  // The page echoes its arguments as JSON: "42" stays a string, and the quotes, backslash, line
  // break and emoji all survive the trip.
  EXPECT_EQ(delegate.calls[0], "actionResult reply-args ok [\"42\",\"t-1\",\"Да, \\\"сейчас\\\" \\\\ </script>\\n😀\",\"reply\"]");
  delegate.calls.clear();
  view->run("answer", {"42", "t-1", "answer"});
  ASSERT_TRUE(waitCalls(1));
  EXPECT_EQ(delegate.calls[0], "actionResult answer-args ok [\"42\",\"t-1\",\"answer\"]");

  // A page without the bridge object: the call does nothing and breaks nothing.
  script("delete window.quorixNative");
  view->run("reply", {"1"});
  // A second script still gets its answer, so the call left the page working and did not bring the
  // object back.
  EXPECT_EQ(script("typeof window.quorixNative"), "undefined");
}

}  // namespace
}  // namespace cabinettest
