#include "engine/CabinetEngine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/MainLoop.h"
#include "platform/core/Worker.h"

namespace {

CabinetEngine* current = nullptr;
bool tried = false;

constexpr const char* kModule = "libquorix-engine.so";
constexpr const char* kEntry = "quorix_engine";

// Beside the program (a build tree), then where the install puts it from the program's folder
// (bin/../lib/<architecture>/quorix, whatever the prefix).
std::vector<std::string> places() {
  std::vector<std::string> out;
  char self[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return out;
  std::string dir(self, static_cast<size_t>(length));
  dir.erase(dir.rfind('/') + 1);
  out.push_back(dir + kModule);
  out.push_back(dir + QUORIX_ENGINE_DIR + "/" + kModule);
  return out;
}

using Entry = CabinetEngine* (*)();

// The module's entry, or null with the reason. Safe on any thread (the dynamic loader locks).
Entry open(std::string& why) {
  for (const std::string& path : places()) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* error = ::dlerror();
      why = error ? error : path;
      continue;
    }
    if (auto entry = reinterpret_cast<Entry>(::dlsym(module, kEntry))) return entry;
    why = path + " has no engine";
  }
  if (why.empty()) why = "not found";
  return nullptr;
}

// On the main thread: the engine from the entry, once.
CabinetEngine* settle(Entry entry, const std::string& why) {
  if (current || tried) return current;
  tried = true;
  if (entry) current = entry();
  if (!current) std::fprintf(stderr, "quorix: the web engine module %s is missing or broken: %s\n", kModule, why.c_str());
  return current;
}

}  // namespace

CabinetEngine* CabinetEngine::get() {
  if (current || tried) return current;
  std::string why;
  Entry entry = open(why);
  return settle(entry, why);
}

void CabinetEngine::load(std::function<void(CabinetEngine*)> done) {
  if (current || tried) return MainLoop::current().post([done] { done(current); });
  struct Opened {
    Entry entry;
    std::string why;
  };
  worker::run([] {
    Opened opened{nullptr, {}};
    opened.entry = open(opened.why);
    return opened;
  }, [done](const Opened& opened) { done(settle(opened.entry, opened.why)); });
}

CabinetEngine* CabinetEngine::loaded() { return current; }

void CabinetEngine::install(CabinetEngine* engine) { current = engine; }
