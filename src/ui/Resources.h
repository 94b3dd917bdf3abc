#pragma once
#include <glibmm/bytes.h>

#include <string>

// The client's own files (stylesheet, logo, fonts), compiled into the program from
// resources/quorix.gresource.xml, so that they are there wherever the program runs from.
namespace ui::resources {

// The bundle's folder ("/ru/quorix/Quorix"), for the application's resource base path: GTK
// loads the menu bar from its gtk/menus.ui. Registers the bundle.
std::string basePath();

// The bundle's path of `name` ("style.css" → "/ru/quorix/Quorix/style.css"), for the
// *_from_resource calls. Registers the bundle on first use.
std::string path(const std::string& name);

// The contents of `name`; empty (null) when the bundle has no such file.
Glib::RefPtr<const Glib::Bytes> bytes(const std::string& name);

}  // namespace ui::resources
