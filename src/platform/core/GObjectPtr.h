#pragma once
#include <glib-object.h>

#include <memory>

// Owning pointers for the GLib values that giomm and gtkmm give no C++ type: the reference or
// the allocation ends with the pointer.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <class T>
GObjectPtr<T> adoptGObject(T* object) {
  return GObjectPtr<T>(object);
}
// Adds a reference of its own.
template <class T>
GObjectPtr<T> refGObject(T* object) {
  return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GFreeDeleter {
  void operator()(gpointer data) const { g_free(data); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Any other value with a free or unref function of its own: GOwned<GBytes, g_bytes_unref>.
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* value) const {
    Free(value);
  }
};
template <class T, auto Free>
using GOwned = std::unique_ptr<T, FreeWith<Free>>;
