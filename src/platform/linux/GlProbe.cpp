#include "platform/linux/GlProbe.h"

#include <epoxy/gl.h>

#include "platform/core/GObjectPtr.h"

namespace desktop {

std::optional<GlIdentity> probeGl(GdkDisplay* display) {
  if (!display) return std::nullopt;
  GError* error = nullptr;
  auto context = adoptGObject(gdk_display_create_gl_context(display, &error));
  if (!context || !gdk_gl_context_realize(context.get(), &error)) {
    g_clear_error(&error);
    return std::nullopt;
  }
  gdk_gl_context_make_current(context.get());
  auto text = [](GLenum name) {
    const auto* value = reinterpret_cast<const char*>(glGetString(name));
    return std::string(value ? value : "");
  };
  GlIdentity gl{text(GL_VENDOR), text(GL_RENDERER)};
  gdk_gl_context_clear_current();
  return gl;
}

void useRenderer(GdkDisplay* display, const std::string& name) {
  // GSK asks the display before the environment; unlike GSK_RENDERER this does not reach the
  // programs the client starts.
  g_object_set_data_full(G_OBJECT(display), "gsk-renderer", g_strdup(name.c_str()), g_free);
}

}  // namespace desktop
