#pragma once
// Stands in for the default browser and mail program: keeps every address it was asked to open.
#include <string>
#include <vector>

#include "platform/core/UrlLauncher.h"

class RecordingLauncher : public UrlLauncher {
 public:
  std::vector<std::string> opened;
  void open(const std::string& url) override { opened.push_back(url); }
};
