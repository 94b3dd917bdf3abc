#pragma once
#include <string>

// Hands a URL to the operator's default application for its scheme (browser, mail program).
// Failures are not reported: nothing can be done about them.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  virtual void open(const std::string& url) = 0;
};
