/*
 * Turns the stored setting into a usable folder; an absent or null value is simply no choice and
 * leaves `broken` false.
 */
#include "cabinet/rules/DownloadFolder.h"

#include <system_error>

namespace cabinet {

std::optional<std::filesystem::path> chosenDownloadFolder(const std::optional<nlohmann::json>& stored, bool& broken) {
  broken = false;
  if (!stored || stored->is_null()) return std::nullopt;
  if (stored->is_string()) {
    const std::filesystem::path folder(stored->get<std::string>());
    // With an error code, a failed lookup reads as false instead of throwing.
    std::error_code error;
    if (folder.is_absolute() && std::filesystem::is_directory(folder, error)) return folder.lexically_normal();
  }
  broken = true;
  return std::nullopt;
}

}  // namespace cabinet
