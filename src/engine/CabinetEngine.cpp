#include "engine/CabinetEngine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

CabinetEngine* current = nullptr;
bool tried = false;

constexpr const char* kModule = "libquorix-engine.so";
constexpr const char* kEntry = "quorix_engine";

// Beside the program (a build tree), then where the package puts it.
std::vector<std::string> places() {
  std::vector<std::string> out;
  char self[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string dir(self, static_cast<size_t>(length));
    dir.erase(dir.rfind('/') + 1);
    out.push_back(dir + kModule);
  }
  out.push_back(std::string(QUORIX_ENGINE_DIR) + "/" + kModule);
  return out;
}

}  // namespace

CabinetEngine* CabinetEngine::get() {
  if (current || tried) return current;
  tried = true;
  std::string why;
  for (const std::string& path : places()) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* error = ::dlerror();
      why = error ? error : path;
      continue;
    }
    auto entry = reinterpret_cast<CabinetEngine* (*)()>(::dlsym(module, kEntry));
    if (entry && (current = entry())) return current;
    why = path + " has no engine";
  }
  std::fprintf(stderr, "quorix: the web engine module %s is missing or broken: %s\n", kModule,
               why.empty() ? "not found" : why.c_str());
  return nullptr;
}

CabinetEngine* CabinetEngine::loaded() { return current; }

void CabinetEngine::install(CabinetEngine* engine) { current = engine; }
