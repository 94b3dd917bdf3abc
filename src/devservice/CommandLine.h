#pragma once
#include <string>
#include <variant>
#include <vector>

#include "devservice/DevService.h"

namespace devservice {

struct Launch {
  int port = 0;  // 0 picks a free port
  DevService::Options options;
  bool help = false;
  std::string sessionsFile;  // empty: sessions end with the process
};

// The arguments after the program name, read by GLib's option parser. Flags take their value as the next argument or
// after "=". A complaint (one line) when they do not make sense.
std::variant<Launch, std::string> parseCommandLine(const std::vector<std::string>& args);

std::string usage();

}  // namespace devservice
