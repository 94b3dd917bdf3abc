#pragma once

// The client's one stylesheet, installed for the default display.
namespace ui {
void installStyle();
}
