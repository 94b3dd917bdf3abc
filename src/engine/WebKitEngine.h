#pragma once
#include "engine/CabinetEngine.h"

// The engine on WebKitGTK: the module hands it out, programs that link it in install it.
CabinetEngine& webKitEngine();
