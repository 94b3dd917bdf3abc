// The cabinet held while the PIN is typed: its engine is up and its connection to the service
// open, but nothing is asked of the service until the release.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "gui/CabinetFixture.h"

namespace cabinettest {
namespace {

// A bare TCP service on loopback that keeps what each connection sent, in the order the
// connections came; a request's head gets an empty page back.
class ConnectionLog {
 public:
  ConnectionLog() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ConnectionLog() {
    stop_ = true;
    thread_.join();
    for (int c : clients_) close(c);
    close(fd_);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  void serve() {
    while (!stop_) {
      std::vector<pollfd> fds{{fd_, POLLIN, 0}};
      for (int c : clients_) fds.push_back({c, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
          clients_.push_back(c);
          std::lock_guard lock(mutex_);
          sent_.emplace_back();
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard lock(mutex_);
        std::string& text = sent_[i - 1];
        text.append(buffer, static_cast<size_t>(n));
        if (text.find("\r\n\r\n") != std::string::npos) {
          static const char kPage[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 0\r\n\r\n";
          (void)!write(fds[i].fd, kPage, sizeof kPage - 1);
        }
      }
    }
  }

  int fd_ = -1;
  int port_ = -1;
  std::atomic<bool> stop_{false};
  std::vector<int> clients_;  // the serving thread's
  std::mutex mutex_;
  std::vector<std::string> sent_;
  std::thread thread_;
};

TEST_F(CabinetTest, AHeldCabinetConnectsAheadAndAsksOnlyOnceReleased) {
  ConnectionLog service;
  prefs::domain().set("server", service.origin());
  // Out of any window, as the shell keeps it while the PIN is typed.
  view = std::make_unique<CabinetView>("tok-1", platform(), CabinetView::Held{});
  ASSERT_TRUE(pumpUntil([&] { return !service.sent().empty(); })) << "no connection opened ahead";
  pumpPending();
  for (const std::string& text : service.sent()) EXPECT_EQ(text, "") << "asked before the release";

  view->release();
  ASSERT_TRUE(pumpUntil([&] {
    auto sent = service.sent();
    return std::any_of(sent.begin(), sent.end(), [](const std::string& t) { return !t.empty(); });
  }));
  // The page went out over the connection opened ahead.
  EXPECT_EQ(service.sent().front().rfind("GET /app HTTP/1.1\r\n", 0), 0u) << service.sent().front();
  EXPECT_NE(service.sent().front().find("quorix_sid=tok-1"), std::string::npos);
}

}  // namespace
}  // namespace cabinettest
