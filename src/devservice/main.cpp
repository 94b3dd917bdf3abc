// quorix-devservice: the local stand-in of the Quorix service, for development and tests.
#include <signal.h>

#include <iostream>
#include <mutex>

#include "devservice/CommandLine.h"
#include "devservice/DevService.h"

int main(int argc, char** argv) {
  auto parsed = devservice::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* complaint = std::get_if<std::string>(&parsed)) {
    std::cerr << "quorix-devservice: " << *complaint << "\n" << devservice::usage();
    return 2;
  }
  auto& launch = std::get<devservice::Launch>(parsed);
  if (launch.help) {
    std::cout << devservice::usage();
    return 0;
  }

  // Blocked before any thread exists, so every thread inherits the mask and the signals
  // arrive only at the sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The codes are printed on purpose: this console is the operator's mailbox.
  std::mutex out;
  launch.options.onCode = [&out](const std::string& email, const std::string& code) {
    std::lock_guard lock(out);
    std::cout << "code for " << email << ": " << code << std::endl;
  };

  devservice::DevService service(launch.options);
  if (!launch.sessionsFile.empty()) service.keepSessionsIn(launch.sessionsFile);
  if (!service.start(launch.port)) {
    std::cerr << "quorix-devservice: cannot listen on 127.0.0.1:" << launch.port << "\n";
    return 1;
  }
  {
    std::lock_guard lock(out);
    std::cout << "quorix-devservice listening on " << service.origin() << std::endl;
  }

  int received = 0;
  sigwait(&stopSignals, &received);
  service.stop();
  return 0;
}
