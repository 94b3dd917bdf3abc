#pragma once
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;
  std::string out;
};

// Runs a program (no shell) with extra environment variables and captures its stdout.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env = {});
