// The real quorix-devservice program: start line, codes on its console, clean exit on SIGTERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/Loopback.h"

namespace {

// The program is built beside the tests folder that holds this binary.
std::filesystem::path programPath() {
  // /proc/self/exe links to the running test binary, so the working directory does not matter. A
  // binary at build/tests/x gives build/tests, then build, and so build/quorix-devservice.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
         "quorix-devservice";
}

// A child process whose stdout we read line by line, each read bounded in time.
class Child {
 public:
  // Forks and runs args[0] with args as its argument list. If the pipe cannot be made, pid_ and
  // out_ stay -1 and started() is false. A failed exec does not show there: the child exits with
  // 127 and line() meets the end of output.
  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The parent has to give up its copy of the write end. While it is open, read never reports
    // end of output and rest() could only time out.
    close(fds[1]);
    out_ = fds[0];
  }
  // Covers a test that returns early on a failed assertion: the child is killed and reaped, so no
  // running program or zombie is left. After wait() the pid is no longer ours, so reaped_ skips
  // this.
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // The next line, or nothing at end of output or after `seconds` without one.
  std::optional<std::string> line(double seconds = 10) {
    auto deadline = deadlineAfter(seconds);
    while (true) {
      // The buffer is searched before more is read, since one read can bring several lines. A last
      // piece without a newline is not returned and stays in buffer_.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        auto text = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return text;
      }
      if (!fill(deadline)) return std::nullopt;
    }
  }
  // Everything until the program closes its output.
  std::optional<std::string> rest(double seconds = 10) {
    auto deadline = deadlineAfter(seconds);
    // fill() returns false both at end of output and on a timeout, and eof_ tells them apart. An
    // empty string means the output ended with nothing left; no value means time ran out.
    while (!eof_)
      if (!fill(deadline) && !eof_) return std::nullopt;
    return std::exchange(buffer_, {});
  }

  void signal(int sig) { kill(pid_, sig); }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  bool started() const { return pid_ > 0 && out_ >= 0; }

 private:
  static std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
  }

  bool fill(std::chrono::steady_clock::time_point deadline) {
    if (eof_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Less than one whole millisecond counts as a timeout. A negative count must not reach poll,
    // which would take it as no time limit.
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    auto n = read(out_, chunk, sizeof chunk);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool eof_ = false, reaped_ = false;
  std::string buffer_;
};

TEST(DevServiceProgram, ServesPrintsCodesAndStopsOnSigterm) {
  auto program = programPath();
  ASSERT_TRUE(std::filesystem::exists(program))
      << program << " is missing: build the quorix-devservice target";

  // Port 0 lets the system choose a free port, which the start line reports. The address is asked
  // for in lower case below and is printed in the spelling given here.
  Child child(
      {program.string(), "--port", "0", "--operator", "Desk@Test.Example", "--resend-after", "0"});
  ASSERT_TRUE(child.started());

  auto start = child.line();
  ASSERT_TRUE(start);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      *start, m, std::regex(R"(quorix-devservice listening on http://127\.0\.0\.1:(\d+))")))
      << *start;
  int port = std::stoi(m[1]);
  ASSERT_GT(port, 0);

  loopback::Client client("127.0.0.1", port);
  auto version = client.Get("/api/app/version");
  ASSERT_TRUE(version);
  EXPECT_EQ(nlohmann::json::parse(version->body)["url"],
            "http://127.0.0.1:" + std::to_string(port) + "/download");

  auto asked =
      client.Post("/api/app/login/email", R"({"email":"desk@test.example"})", "application/json");
  ASSERT_TRUE(asked);
  ASSERT_EQ(asked->status, 200) << asked->body;
  auto printed = child.line();
  ASSERT_TRUE(printed);
  ASSERT_TRUE(std::regex_match(*printed, m, std::regex(R"(code for Desk@Test\.Example: (\d{6}))")))
      << *printed;

  nlohmann::json submit{{"challenge", nlohmann::json::parse(asked->body)["challenge"]},
                        {"code", m[1].str()}};
  auto accepted = client.Post("/api/app/login/code", submit.dump(), "application/json");
  ASSERT_TRUE(accepted);
  ASSERT_EQ(accepted->status, 200) << accepted->body;
  auto token = nlohmann::json::parse(accepted->body)["token"].get<std::string>();

  child.signal(SIGTERM);
  // rest() comes before wait() because it is bounded in time and waitpid is not. It also collects
  // what was printed after the code line, which the token check then searches.
  auto remaining = child.rest();
  ASSERT_TRUE(remaining) << "no exit within the wait after SIGTERM";
  EXPECT_EQ(remaining->find(token), std::string::npos) << "a session token reached the console";
  int status = child.wait();
  // A process killed by the signal itself gives false here, so the program has to handle SIGTERM
  // and return 0.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
