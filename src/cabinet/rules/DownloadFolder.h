#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace cabinet {

// The folder the operator chose for downloads, from its stored value: an absolute path of a
// folder that exists. Anything else (another type, a relative path, a folder that has gone)
// counts as no choice, and `broken` is set so that the caller can say so.
std::optional<std::filesystem::path> chosenDownloadFolder(const std::optional<nlohmann::json>& stored, bool& broken);

}  // namespace cabinet
