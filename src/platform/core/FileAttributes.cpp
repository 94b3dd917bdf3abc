/*
 * Stores and reads extended attributes, addressing a symbolic link itself.
 */
#include "platform/core/FileAttributes.h"

#include <sys/xattr.h>

#include <vector>

namespace fileattrs {

bool set(const std::filesystem::path& file, const std::string& name, const std::string& value) {
  const std::string key = "user." + name;
  return ::lsetxattr(file.c_str(), key.c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> get(const std::filesystem::path& file, const std::string& name) {
  const std::string key = "user." + name;
  ssize_t size = ::lgetxattr(file.c_str(), key.c_str(), nullptr, 0);
  if (size < 0) return std::nullopt;
  // The spare byte matters for an empty value: a buffer size of 0 would only ask for the length
  // again.
  std::vector<char> buffer(static_cast<size_t>(size) + 1);
  size = ::lgetxattr(file.c_str(), key.c_str(), buffer.data(), buffer.size());
  // Also taken when the value outgrew the buffer between the two calls.
  if (size < 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<size_t>(size));
}

}  // namespace fileattrs
