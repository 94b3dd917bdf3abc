/*
 * Turns a texture or a live widget into PNG bytes in memory. The widget version records the
 * widget's drawing as a render node, has the window's own renderer paint it into a texture and
 * passes that to the texture version; a step that yields nothing ends in nullopt.
 */
#include "platform/linux/WidgetPicture.h"

#include <gtk/gtk.h>

#include "platform/core/GObjectPtr.h"

namespace widgetpicture {

std::optional<std::string> png(GdkTexture* texture) {
  if (!texture) return std::nullopt;
  GOwned<GBytes, g_bytes_unref> bytes(gdk_texture_save_to_png_bytes(texture));
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data, size);
}

std::optional<std::string> png(Gtk::Widget& widget) {
  const int width = widget.get_width(), height = widget.get_height();
  GtkNative* native = gtk_widget_get_native(widget.gobj());
  GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
  if (width <= 0 || height <= 0 || !renderer) return std::nullopt;
  auto paintable = adoptGObject(gtk_widget_paintable_new(widget.gobj()));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), GDK_SNAPSHOT(snapshot), width, height);
  paintable.reset();
  // This call consumes the snapshot, so it needs no unref of its own; the node is null when the
  // widget drew nothing.
  GOwned<GskRenderNode, gsk_render_node_unref> node(gtk_snapshot_free_to_node(snapshot));
  if (!node) return std::nullopt;
  graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  auto texture = adoptGObject(gsk_renderer_render_texture(renderer, node.get(), &area));
  node.reset();
  return png(texture.get());
}

}  // namespace widgetpicture
