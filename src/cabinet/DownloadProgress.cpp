/*
 * Mirrors engine downloads into the shared list. started() takes a reference, adds a list entry
 * and connects four signals; the handlers then find the entry's id by the download pointer and
 * pass on the file, the byte counts or the ending. Both endings go through forget(), so a signal
 * that arrives later finds no entry and does nothing.
 */
#include "cabinet/DownloadProgress.h"

#include <string>

#include "cabinet/rules/DownloadName.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/SignalConnect.h"

namespace {

// The name the entry shows until the file is made: the last part of the address.
std::string provisionalName(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  std::string text = uri ? uri : "";
  if (auto end = text.find_first_of("?#"); end != std::string::npos) text.resize(end);
  return cabinet::downloadName(text);
}

}  // namespace

DownloadProgress::~DownloadProgress() {
  for (auto& [download, id] : entries_) {
    // The handlers hold a raw `this` and a download may outlive it, so they are disconnected
    // before the reference is dropped.
    g_signal_handlers_disconnect_by_data(download, this);
    g_object_unref(download);
  }
}

void DownloadProgress::started(WebKitDownload* download) {
  // Without a list nothing is watched, which is why the handlers use list_ unchecked; a second
  // start would connect them twice.
  if (!list_ || entries_.count(download)) return;
  entries_.emplace(static_cast<WebKitDownload*>(g_object_ref(download)), list_->add(provisionalName(download)));
  connectSignalWithEmitter<&DownloadProgress::createdDestination>(download, "created-destination", this);
  connectSignalWithEmitter<&DownloadProgress::receivedData>(download, "received-data", this);
  connectSignalWithEmitter<&DownloadProgress::failed>(download, "failed", this);
  connectSignalWithEmitter<&DownloadProgress::finished>(download, "finished", this);
}

DownloadsModel::Failure DownloadProgress::failure(const GError* error, bool madeFile) {
  using F = DownloadsModel::Failure;
  if (!error || error->domain != WEBKIT_DOWNLOAD_ERROR) return error && error->domain == WEBKIT_NETWORK_ERROR ? F::network : F::other;
  switch (error->code) {
    case WEBKIT_DOWNLOAD_ERROR_NETWORK: return F::network;
    // The client cancels a download only when it has nowhere to save it.
    case WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER: return madeFile ? F::cancelled : F::noFolder;
    case WEBKIT_DOWNLOAD_ERROR_DESTINATION: return F::destination;
    default: return F::other;
  }
}

void DownloadProgress::createdDestination(WebKitDownload* download, gchar* destination) {
  auto it = entries_.find(download);
  if (it == entries_.end() || !destination) return;
  std::string path = destination;
  if (path.rfind("file:", 0) == 0) {
    GCharPtr local(g_filename_from_uri(destination, nullptr, nullptr));
    path = local ? local.get() : "";
  }
  if (!path.empty()) list_->setFile(it->second, path);
}

// The signal's own length is one chunk, so the count so far is read from the download.
void DownloadProgress::receivedData(WebKitDownload* download, guint64) {
  auto it = entries_.find(download);
  if (it == entries_.end()) return;
  unsigned long long total = 0;
  if (WebKitURIResponse* response = webkit_download_get_response(download))
    total = webkit_uri_response_get_content_length(response);
  list_->progress(it->second, webkit_download_get_received_data_length(download), total);
}

void DownloadProgress::failed(WebKitDownload* download, GError* error) {
  auto it = entries_.find(download);
  if (it == entries_.end()) return;
  // The entry has a file only after createdDestination(), which tells a cancel midway from one
  // with nowhere to save.
  const auto* entry = list_->find(it->second);
  list_->fail(it->second, failure(error, entry && !entry->file.empty()));
  forget(download);  // "finished" follows and finds nothing
}

void DownloadProgress::finished(WebKitDownload* download) {
  auto it = entries_.find(download);
  if (it == entries_.end()) return;
  const unsigned id = it->second;
  const auto* entry = list_->find(id);
  // The last count goes in first, because the list ignores progress once the entry is finished.
  list_->progress(id, webkit_download_get_received_data_length(download), entry ? entry->total : 0);
  list_->finish(id);
  forget(download);
}

void DownloadProgress::forget(WebKitDownload* download) {
  auto it = entries_.find(download);
  if (it == entries_.end()) return;
  g_signal_handlers_disconnect_by_data(download, this);
  entries_.erase(it);
  g_object_unref(download);
}
