#pragma once

// How the desktop recognises the client's windows.
namespace shell {

// WM_CLASS of every window: the instance and the class. The desktop entry's StartupWMClass is
// the class, so that docks and task bars group the window under the installed launcher.
inline constexpr const char* kProgramName = "quorix";
inline constexpr const char* kWindowClass = "Quorix";

}  // namespace shell
