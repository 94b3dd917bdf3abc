#pragma once
#include "platform/core/UrlLauncher.h"

// GIO's default handler for the URI's scheme; never a shell.
class GioUrlLauncher : public UrlLauncher {
 public:
  void open(const std::string& url) override;
};
