#pragma once
#include <webkit/webkit.h>

#include <filesystem>
#include <map>

// Saves the cabinet's downloads in the Downloads folder under names that overwrite nothing,
// marks each finished file as downloaded from the internet and shows it in the file manager.
// Downloads still running when this ends go on unwatched.
class DownloadSaver {
 public:
  DownloadSaver() = default;
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  void started(WebKitDownload* download);

 private:
  bool decideDestination(WebKitDownload* download, const char* suggested);
  void failed(WebKitDownload* download);
  void finished(WebKitDownload* download);
  void forget(WebKitDownload* download);
  bool taken(const std::filesystem::path& candidate) const;

  // Every download being watched, with its destination once decided (empty before).
  std::map<WebKitDownload*, std::filesystem::path> downloads_;
};
