// The loading line while the cabinet page loads, on the manual clock: only a load that takes
// half a second shows it, and «Отменить» or Escape stops a load that hangs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gui/CabinetFixture.h"
#include "support/Language.h"

namespace {

using cabinettest::CabinetTest;

// A port that takes connections and never answers: the request sits in the listen queue.
class Silent {
 public:
  Silent() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 16) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~Silent() { ::close(fd_); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1, port_ = 0;
};

TEST_F(CabinetTest, AQuickLoadShowsNoLine) {
  open();
  ASSERT_TRUE(waitLoaded());
  loop->advance(CabinetView::kLoadingDelaySeconds * 2);
  pumpPending();
  EXPECT_FALSE(view->loadingShown());
  EXPECT_FALSE(view->offlineShown());
}

TEST_F(CabinetTest, AHangingLoadShowsTheLineAfterHalfASecondAndIsStoppedByTheOperator) {
  Silent silent;
  prefs::domain().set("server", silent.origin());
  for (const char* language : kLanguages) {
    InLanguage say(language);
    view.reset();
    for (const char* way : {"escape", "button"}) {
      SCOPED_TRACE(std::string(language) + " " + way);
      if (view)
        view->load();
      else
        open();
      ASSERT_TRUE(pumpUntil([&] { return view->loadingDue(); }));  // the load has started
      loop->advance(CabinetView::kLoadingDelaySeconds - 0.01);
      pumpPending();
      EXPECT_FALSE(view->loadingShown());
      loop->advance(0.01);
      pumpPending();
      ASSERT_TRUE(view->loadingShown());
      EXPECT_EQ(std::string(view->stopButton().get_label()), say("Отменить", "Cancel"));
      if (std::string(way) == "escape")
        EXPECT_TRUE(view->escape());
      else
        view->stopButton().activate();
      ASSERT_TRUE(pumpUntil([&] { return !webkit_web_view_is_loading(view->web()); }));
      EXPECT_FALSE(view->loadingShown());
      ASSERT_TRUE(view->offlineShown());
      EXPECT_EQ(std::string(view->offlineBanner().get_text()),
                say("Загрузка кабинета остановлена.\nЧтобы открыть его снова, нажмите Ctrl+R",
                    "Loading the dashboard was stopped.\nTo open it again, press Ctrl+R"));
      // Stopped stays stopped: no retry, and Escape has nothing left to stop.
      loop->advance(120);
      pumpPending();
      EXPECT_FALSE(webkit_web_view_is_loading(view->web()));
      EXPECT_FALSE(view->escape());
    }
  }
}

}  // namespace
