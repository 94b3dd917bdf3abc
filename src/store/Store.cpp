#include "store/Store.h"

#include <unistd.h>

#include "base/Files.h"
#include "store/Prefs.h"

namespace store {

std::string dirName(const std::optional<std::string>& profile) {
  return profile ? "Quorix-" + files::namePart(*profile) : "Quorix";
}

std::filesystem::path dir() {
  auto path = files::dataHome() / dirName(prefs::profile());
  files::makeDirs(path, 0700);
  return path;
}

void save(const std::string& name, std::string_view bytes) {
  files::writeAtomic(dir() / files::namePart(name), bytes, 0600);
}

void remove(const std::string& name) { ::unlink((dir() / files::namePart(name)).c_str()); }

std::optional<std::string> read(const std::string& name) {
  return files::read(dir() / files::namePart(name));
}

std::optional<std::string> readToken() {
  auto bytes = read("token");
  if (!bytes || !files::isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

}  // namespace store
