#pragma once
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;
  std::string out;
};

// Where the program's stderr goes: the test's own, into `out` with stdout, or nowhere.
enum class ProcessErrors { inherited, captured, discarded };

// Runs a program (no shell; argv[0] is a path) with extra environment variables and captures
// its stdout.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env = {},
                         ProcessErrors errors = ProcessErrors::inherited);
