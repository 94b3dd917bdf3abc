#pragma once
#include <webkit/webkit.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/core/FileManager.h"
#include "platform/core/GObjectPtr.h"

// Saves the cabinet's downloads in the Downloads folder under names that overwrite nothing,
// marks each finished file as downloaded from the internet and from which page, and shows it in
// `files` (may be null). Downloads still running when this ends go on unwatched.
class DownloadSaver {
 public:
  explicit DownloadSaver(std::shared_ptr<FileManager> files) : files_(std::move(files)) {}
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  void started(WebKitDownload* download);

 private:
  // The downloads' signals, each with its emitter first.
  bool decideDestination(WebKitDownload* download, gchar* suggested);
  void failed(WebKitDownload* download, GError* error);
  void finished(WebKitDownload* download);
  void forget(WebKitDownload* download);
  bool taken(const std::filesystem::path& candidate) const;

  std::shared_ptr<FileManager> files_;
  struct Watched {
    GObjectPtr<WebKitDownload> download;
    std::filesystem::path destination;  // empty until decided
    std::string referrer;               // the page it started from, when the view showed one
  };
  // Every download being watched.
  std::map<WebKitDownload*, Watched> downloads_;
};
