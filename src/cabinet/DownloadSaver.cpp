/*
 * Follows each download from start to end through three engine signals, with one map entry per
 * download as the shared state. decideDestination() records a free path there, and finished()
 * reads it to mark and show the file. Both endings go through forget(), so a signal arriving after
 * the entry is gone finds nothing to do.
 */
#include "cabinet/DownloadSaver.h"

#include <ctime>
#include <iostream>

#include "cabinet/rules/DownloadFolder.h"
#include "cabinet/rules/DownloadName.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/SignalConnect.h"
#include "platform/core/UserDirs.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"

// The handlers carry `this` as their data, so they are cut before the map goes; its references
// keep the downloads valid until then.
DownloadSaver::~DownloadSaver() {
  for (auto& [download, watched] : downloads_) g_signal_handlers_disconnect_by_data(download, this);
}

void DownloadSaver::started(WebKitDownload* download) {
  // A second call for the same download would connect the handlers twice.
  if (downloads_.count(download)) return;
  Watched watched{refGObject(download), {}, {}};
  // The page the download started from, while the view still shows it.
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    if (const char* page = webkit_web_view_get_uri(view)) watched.referrer = page;
  downloads_.emplace(download, std::move(watched));
  connectSignalWithEmitter<&DownloadSaver::decideDestination>(download, "decide-destination", this);
  connectSignalWithEmitter<&DownloadSaver::failed>(download, "failed", this);
  connectSignalWithEmitter<&DownloadSaver::finished>(download, "finished", this);
}

bool DownloadSaver::taken(const std::filesystem::path& candidate) const {
  // A symbolic link counts as taken even when it dangles: the download never follows one.
  std::error_code ec;
  // A path that cannot be examined has type none, not not_found, so it counts as taken too.
  if (std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found)
    return true;
  // Two downloads both suggesting "a.pdf" may start together: the first has its path recorded but
  // perhaps no file yet, and the second must still get another name.
  for (const auto& [download, watched] : downloads_)
    if (watched.destination == candidate) return true;  // decided, not yet on disk
  return false;
}

bool DownloadSaver::decideDestination(WebKitDownload* download, gchar* suggested) {
  bool broken = false;
  auto folder = cabinet::chosenDownloadFolder(prefs::domain().object(prefs::keys::kDownloadsFolder), broken);
  if (broken) std::cerr << "quorix: the preference \"" << prefs::keys::kDownloadsFolder
                        << "\" is not a folder; saving to the Downloads folder\n";
  if (!folder) folder = userdirs::downloads();
  if (!folder) {
    webkit_download_cancel(download);  // nowhere to save it
    return true;
  }
  auto destination = cabinet::uniqueDestination(*folder, suggested ? suggested : "",
                                                [this](const auto& path) { return taken(path); });
  // Recorded so that taken() refuses this path to the next download.
  downloads_[download].destination = destination;
  // If a file appears at the path after the check, the download fails instead of replacing it.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, destination.c_str());
  return true;
}

void DownloadSaver::failed(WebKitDownload* download, GError*) {
  // "finished" follows; without an entry it does nothing. A partial file stays.
  if (auto it = downloads_.find(download); it != downloads_.end()) it->second.destination.clear();
  forget(download);
}

void DownloadSaver::finished(WebKitDownload* download) {
  auto it = downloads_.find(download);
  if (it == downloads_.end()) return;
  // Path and referrer are copied out, since forget() erases the entry that holds them.
  const std::filesystem::path file = it->second.destination;
  std::string origin;
  if (WebKitURIRequest* request = webkit_download_get_request(download))
    if (const char* uri = webkit_uri_request_get_uri(request)) origin = uri;
  const std::string referrer = it->second.referrer;
  forget(download);
  if (file.empty()) return;
  for (const auto& [name, value] : cabinet::downloadMarks(std::time(nullptr), origin, referrer))
    fileattrs::set(file, name, value);
  if (files_) files_->showItem(file);
}

void DownloadSaver::forget(WebKitDownload* download) {
  auto it = downloads_.find(download);
  if (it == downloads_.end()) return;
  // Disconnecting comes first, because erasing the entry drops the reference that may be the last
  // one.
  g_signal_handlers_disconnect_by_data(download, this);
  downloads_.erase(it);
}
