// The session cookie, the zoom steps and the offline banner with its retry (on a manual clock).
#include <gtest/gtest.h>

#include "cabinet/rules/OfflineRetry.h"
#include "cabinet/rules/SessionCookie.h"
#include "cabinet/rules/Zoom.h"
#include "support/ManualLoop.h"

namespace {

using namespace cabinet;

// The cookie is bound to the host of the base address and marked secure only if the scheme is
// written exactly as lower-case https. An address without a host gives no cookie at all.
TEST(CabinetCookieTest, ForTheBaseHostSecureOnlyForExactHttps) {
  struct Case {
    const char* base;
    std::optional<std::string> domain;
    bool secure;
  };
  for (const Case& c : std::vector<Case>{
           {"https://app.quorix.ru", "app.quorix.ru", true},
           {"https://app.quorix.ru/base/", "app.quorix.ru", true},
           {"http://127.0.0.1:8080", "127.0.0.1", false},
           {"HTTPS://app.quorix.ru", "app.quorix.ru", false},
           {"Https://app.quorix.ru", "app.quorix.ru", false},
           {"https://[::1]:8443", "::1", true},
           {"https://user@host.example", "host.example", true},
           {"https://", std::nullopt, false},
           {"app.quorix.ru", std::nullopt, false},
       }) {
    // The token holds a semicolon, which separates attributes in a cookie header, to show that the
    // value is passed on as it is. Each base must parse, even those without a host, as the result
    // is dereferenced at once.
    auto cookie = sessionCookie(*Url::parse(c.base), "tok;en", 1000);
    EXPECT_EQ(cookie.has_value(), c.domain.has_value()) << c.base;
    // Rows without a cookie end here; the checks below would dereference an empty optional.
    if (!cookie || !c.domain) continue;
    EXPECT_EQ(cookie->name, "quorix_sid");
    EXPECT_EQ(cookie->value, "tok;en");
    EXPECT_EQ(cookie->domain, *c.domain) << c.base;
    EXPECT_EQ(cookie->path, "/");
    // The lifetime is added to the time passed in: 7776000 is 90 × 86400, ninety days in seconds.
    EXPECT_EQ(cookie->expires, 1000 + 7776000);
    EXPECT_EQ(cookie->secure, c.secure) << c.base;
    EXPECT_TRUE(cookie->httpOnly) << "the page's script never reads it";
  }
  // An empty token still makes a cookie, with an empty value; it is not a reason to return none.
  EXPECT_EQ(sessionCookie(*Url::parse("https://h"), "", 0)->value, "");
}

// A change is added and the sum held between 0.6 and 2.0; no change at all means back to 1.0.
TEST(CabinetZoomTest, StepsStayWithinRange) {
  struct Case {
    double current;
    std::optional<double> change;
    double zoom;
  };
  // From 1.95 a step of 0.1 would give 2.05 and stops at 2.0; 0.65 less 0.1 stops at 0.6. A huge
  // finite change also lands on the limit, but infinity does not: like NaN it leaves 1.0 at 1.0.
  for (const Case& c : std::vector<Case>{
           {1.0, 0.1, 1.1},
           {1.0, -0.1, 0.9},
           {2.0, 0.1, 2.0},
           {1.95, 0.1, 2.0},
           {0.6, -0.1, 0.6},
           {0.65, -0.1, 0.6},
           {1.7, std::nullopt, 1.0},
           {2.0, std::nullopt, 1.0},
           {1.0, 1e300, 2.0},
           {1.0, -1e300, 0.6},
           {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0},
           {1.0, std::numeric_limits<double>::infinity(), 1.0},
       })
    EXPECT_DOUBLE_EQ(zoomed(c.current, c.change), c.zoom) << c.current;
  // Exact equality on purpose: the sum is not rounded to a neat step.
  EXPECT_EQ(zoomed(1.0, 0.1), 1.0 + 0.1);
  EXPECT_DOUBLE_EQ(clampZoom(5), 2.0);
  EXPECT_DOUBLE_EQ(clampZoom(0), 0.6);
  EXPECT_DOUBLE_EQ(clampZoom(1.3), 1.3);
}

// Members are built in this order and destroyed in reverse, so the manual loop is in place before
// retry can set a timer, and the loop and counters outlive it.
class CabinetOfflineTest : public testing::Test {
 protected:
  std::shared_ptr<ManualLoop> loop = ManualLoop::install();
  int reloads = 0, stops = 0;
  // The first callback asks for a reload, the second stops a load that hangs; here both only
  // count.
  OfflineRetry retry{[this] { ++reloads; }, [this] { ++stops; }};
};

// A load is reported as started, then either failed, or committed and finished. A failure sets a
// single five-second timer, and only a finished load takes the banner down.
TEST_F(CabinetOfflineTest, AFailureShowsTheBannerAndReloadsAfterFiveSeconds) {
  retry.started();
  retry.failed(OfflineRetry::Failure::unreachable);
  EXPECT_TRUE(retry.bannerShown());
  EXPECT_TRUE(retry.retryPending());
  // 4.9 s and then 0.1 s pin the delay from both sides: nothing just before five seconds, the
  // reload exactly at five.
  loop->advance(4.9);
  EXPECT_EQ(reloads, 0);
  loop->advance(0.1);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(retry.retryPending());
  EXPECT_TRUE(retry.bannerShown()) << "the banner stays until a load completes";

  retry.started();  // the reload
  retry.failed(OfflineRetry::Failure::unreachable);
  loop->advance(5);
  EXPECT_EQ(reloads, 2) << "no limit and no back-off";

  retry.started();
  retry.committed();
  retry.finished();
  EXPECT_FALSE(retry.bannerShown());
  EXPECT_FALSE(retry.retryPending());
  // A minute is long enough for both a leftover retry and the sixty-second load limit to show
  // themselves.
  loop->advance(60);
  EXPECT_EQ(reloads, 2);
  EXPECT_EQ(stops, 0);
}

// Each failure replaces the pending retry, so the five seconds run from the last one. The failures
// come at 0, 1 and 2 s and the clock then stands at 3 s; 3.9 s more reaches 6.9 s with no reload,
// and the one reload comes at 7 s.
TEST_F(CabinetOfflineTest, FailuresInARowLeaveOnePendingRetry) {
  for (int i = 0; i < 3; ++i) {
    retry.started();
    retry.failed(OfflineRetry::Failure::unreachable);
    loop->advance(1);
  }
  // A single timer also shows that the failed loads left no load deadline running.
  EXPECT_EQ(loop->activeTimers(), 1u);
  loop->advance(3.9);
  EXPECT_EQ(reloads, 0);
  loop->advance(0.1);
  EXPECT_EQ(reloads, 1);
}

// These two endings neither raise the banner nor plan a reload, but they do not undo an earlier
// failure either.
TEST_F(CabinetOfflineTest, CancelledAndInterruptedLoadsAreNoFailures) {
  for (auto failure : {OfflineRetry::Failure::cancelled, OfflineRetry::Failure::interruptedByPolicy}) {
    retry.started();
    retry.failed(failure);
    EXPECT_FALSE(retry.bannerShown());
    EXPECT_FALSE(retry.retryPending());
  }
  retry.started();
  retry.failed(OfflineRetry::Failure::unreachable);
  loop->advance(2);
  retry.started();
  retry.failed(OfflineRetry::Failure::cancelled);  // a new navigation while offline
  EXPECT_TRUE(retry.bannerShown());
  EXPECT_EQ(loop->activeTimers(), 1u) << "the pending retry stays, no new one";
  // Two seconds passed before the cancelled load, so three more complete the original five; the
  // wait was not started again.
  loop->advance(3);
  EXPECT_EQ(reloads, 1);
}

// The limit covers the time from start to commit. When it runs out, the stop callback is called
// once, and the cancellation that follows is counted as a failure instead of being ignored.
TEST_F(CabinetOfflineTest, ALoadThatNeverCommitsIsStoppedAfterSixtySecondsAndCountsAsUnreachable) {
  retry.started();
  loop->advance(59.9);
  EXPECT_EQ(stops, 0);
  loop->advance(0.1);
  EXPECT_EQ(stops, 1);
  retry.failed(OfflineRetry::Failure::cancelled);  // what our own stop reports
  EXPECT_TRUE(retry.bannerShown());
  loop->advance(5);
  EXPECT_EQ(reloads, 1);

  retry.started();
  retry.committed();
  loop->advance(120);
  EXPECT_EQ(stops, 1) << "a committed load has no deadline";
  retry.failed(OfflineRetry::Failure::cancelled);
  EXPECT_EQ(reloads, 1);
}

// The object is destroyed with a retry pending. Its timer must go with it, as a late one would
// call into freed memory; 120 s outlasts both the retry and the load limit.
TEST_F(CabinetOfflineTest, NothingRunsAfterTheOwnerIsGone) {
  auto owned = std::make_unique<OfflineRetry>([this] { ++reloads; }, [this] { ++stops; });
  owned->started();
  owned->failed(OfflineRetry::Failure::unreachable);
  owned.reset();
  loop->advance(120);
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(stops, 0);
}

// An answer counts only if the status is 500 to 599, it is for the main frame, and its address has
// the scheme, host and port of the base. The path is free.
TEST(CabinetOfflineAnswerTest, OnlyTheServicesOwnServerErrorsForThePageCountAsUnreachable) {
  const Url base = *Url::parse("https://chat.example.com");
  struct Case {
    int status;
    bool mainFrame;
    std::optional<std::string> uri;
    bool unreachable;
  };
  const std::string app = "https://chat.example.com/app";
  // The last rows each break one condition of a 502 that would otherwise count: the frame, the
  // host, the scheme, the port, or an address that is not known.
  for (const Case& c : std::vector<Case>{{502, true, app, true},
                                         {503, true, app, true},
                                         {504, true, app + "/dialogs/7", true},
                                         {500, true, app, true},
                                         {599, true, app, true},
                                         {404, true, app, false},
                                         {200, true, app, false},
                                         {600, true, app, false},
                                         {502, false, app, false},  // a frame inside the page
                                         {502, true, "https://cdn.example.net/app", false},
                                         {502, true, "http://chat.example.com/app", false},
                                         {502, true, "https://chat.example.com:8443/app", false},
                                         {502, true, std::nullopt, false}})
    EXPECT_EQ(cabinet::unreachableAnswer(c.status, c.mainFrame, c.uri, base), c.unreachable)
        << c.status << " " << c.mainFrame << " " << c.uri.value_or("<none>");
}

// The text promises a retry every five seconds, so it has to change together with the retry delay.
TEST(CabinetBannerTest, TwoLinesNamingTheHostTwice) {
  EXPECT_EQ(offlineBannerText("app.quorix.ru"),
            "Не удаётся связаться с app.quorix.ru. Проверьте интернет; если включён VPN — добавьте "
            "app.quorix.ru в исключения (прямое подключение).\nПовторяем каждые 5 секунд…");
}

}  // namespace
