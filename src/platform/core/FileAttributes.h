#pragma once
#include <filesystem>
#include <optional>
#include <string>

// Extended attributes in the user namespace ("user." + name). Symbolic links are never
// followed: a link's target is not ours to mark.
namespace fileattrs {

bool set(const std::filesystem::path& file, const std::string& name, const std::string& value);
std::optional<std::string> get(const std::filesystem::path& file, const std::string& name);

}  // namespace fileattrs
