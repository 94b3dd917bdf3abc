// The one name the program looks up in the engine module.
#include "engine/WebKitEngine.h"

extern "C" __attribute__((visibility("default"))) CabinetEngine* quorix_engine() { return &webKitEngine(); }
