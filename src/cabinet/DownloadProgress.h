#pragma once
#include <webkit/webkit.h>

#include <map>
#include <memory>

#include "cabinet/DownloadsModel.h"

// Feeds the window's list of downloads from the engine's downloads: an entry when one starts,
// its file, the bytes as they come, the end or the reason it failed. Held by the shell, so a
// download goes on being followed after the cabinet that started it has gone.
class DownloadProgress {
 public:
  explicit DownloadProgress(std::shared_ptr<DownloadsModel> list) : list_(std::move(list)) {}
  ~DownloadProgress();
  DownloadProgress(const DownloadProgress&) = delete;
  DownloadProgress& operator=(const DownloadProgress&) = delete;

  void started(WebKitDownload* download);

  // Why an engine download failed, for the operator. `madeFile`: its destination was made.
  static DownloadsModel::Failure failure(const GError* error, bool madeFile);

 private:
  void createdDestination(WebKitDownload* download, gchar* destination);
  void receivedData(WebKitDownload* download, guint64 length);
  void failed(WebKitDownload* download, GError* error);
  void finished(WebKitDownload* download);
  void forget(WebKitDownload* download);

  std::shared_ptr<DownloadsModel> list_;
  std::map<WebKitDownload*, unsigned> entries_;  // each watched download (referenced) and its entry
};
