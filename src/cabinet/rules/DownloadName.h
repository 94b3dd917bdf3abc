#pragma once
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Where a download is saved: in the Downloads folder, under a name that overwrites nothing.
namespace cabinet {

inline constexpr const char* kFallbackDownloadName = "quorix";

inline constexpr size_t kMaxDownloadName = 200;  // bytes; room left for " 12345" under NAME_MAX

// The suggested name reduced to one plain file name: only its last path component ("/" or
// "\" separate), without control characters; empty, "." and ".." become "quorix". So a name
// from the page can never leave the folder. A longer name than kMaxDownloadName bytes is
// cut (between characters) before its extension, which is kept when it is short.
std::string downloadName(const std::string& suggested);

// The first free candidate: "name.ext", then "name 2.ext", "name 3.ext"… Only the last
// extension is split off ("archive.tar 2.gz"); a leading dot starts no extension.
// `taken` says whether a candidate is in use (on disk, or by a download in progress).
std::filesystem::path uniqueDestination(const std::filesystem::path& folder,
                                        const std::string& suggested,
                                        const std::function<bool(const std::filesystem::path&)>& taken);

// The mark of a file downloaded from the internet: "0081;<seconds, 8+ lower-case hex>;Quorix;".
std::string quarantineValue(std::time_t now);

// The user attributes of a finished download, name and value, as the desktop's browsers set
// them: the quarantine mark, "xdg.origin.url" (the file's own address) and "xdg.referrer.url"
// (the page the download started from); an empty address is left out.
std::vector<std::pair<std::string, std::string>> downloadMarks(std::time_t now, const std::string& origin,
                                                                const std::string& referrer);

}  // namespace cabinet
