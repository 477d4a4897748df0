// The one way the layer owns what GLib hands out, by RAII, never by a free or unref by hand:
// - GPtr<T>: memory or a value that GLib frees with a function of its type (text with g_free,
//   a GError with g_error_free...); a type's function is named once, with TK_DEFINE_GPTR_DELETER,
//   in the lowest module that knows the type (GLib's here, GTK's in gtk_support.h, WebKit's in
//   the module that uses it);
// - TakeText: text GLib hands over, as a std::string;
// - GOutPtr<T>: the same as GPtr for a function that hands it out through a T** (GErrorPtr for
//   GError);
// - RefPtr<T>: one strong reference to a GObject;
// - WeakRef<T>: a weak reference to a GObject, which gives a RefPtr while the object lives.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace tk {

template <class T>
struct GDeleter;  // each type GPtr may hold names its free function below, or where it is known

#define TK_DEFINE_GPTR_DELETER(Type, free_function)                  \
  template <>                                                        \
  struct GDeleter<Type> {                                            \
    void operator()(Type* pointer) const { free_function(pointer); } \
  }

TK_DEFINE_GPTR_DELETER(char, g_free);
TK_DEFINE_GPTR_DELETER(char*, g_strfreev);  // a NULL-terminated array of texts
TK_DEFINE_GPTR_DELETER(GBytes, g_bytes_unref);
TK_DEFINE_GPTR_DELETER(GError, g_error_free);
TK_DEFINE_GPTR_DELETER(GList, g_list_free);  // the list only: its items stay their owners'
TK_DEFINE_GPTR_DELETER(GMainLoop, g_main_loop_unref);
TK_DEFINE_GPTR_DELETER(GVariant, g_variant_unref);
TK_DEFINE_GPTR_DELETER(guint, g_free);  // an array of numbers

template <class T>
using GPtr = std::unique_ptr<T, GDeleter<T>>;

// Text a GLib function hands over (to be freed with g_free), as a string; null gives "".
inline std::string TakeText(char* text) {
  const GPtr<char> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// Owns what a GLib function hands out through an out-parameter: f(..., error.out()).
template <class T>
class GOutPtr {
 public:
  GOutPtr() = default;
  ~GOutPtr() { reset(); }
  GOutPtr(const GOutPtr&) = delete;
  GOutPtr& operator=(const GOutPtr&) = delete;

  // Frees what is held, and gives the place for the next value.
  T** out() {
    reset();
    return &pointer_;
  }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  GPtr<T> release() { return GPtr<T>(std::exchange(pointer_, nullptr)); }
  void reset() {
    if (pointer_) GDeleter<T>()(std::exchange(pointer_, nullptr));
  }

 private:
  T* pointer_ = nullptr;
};

using GErrorPtr = GOutPtr<GError>;

// One strong reference to a GObject; a floating reference is sunk.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  explicit RefPtr(T* object) : object_(object) {
    if (object_) g_object_ref_sink(object_);
  }
  // For objects returned with a full reference already owned by the caller.
  static RefPtr Adopt(T* object) {
    RefPtr result;
    result.object_ = object;
    return result;
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~RefPtr() { reset(); }
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  T* object_ = nullptr;
};

// A weak reference to a GObject: it does not keep the object alive, and knows when it has gone.
template <class T>
class WeakRef {
 public:
  explicit WeakRef(T* object) { g_weak_ref_init(&ref_, object); }
  ~WeakRef() { g_weak_ref_clear(&ref_); }
  WeakRef(const WeakRef&) = delete;
  WeakRef& operator=(const WeakRef&) = delete;

  // The object, held for as long as the result lives; empty once the object has gone.
  RefPtr<T> Get() const { return RefPtr<T>::Adopt(static_cast<T*>(g_weak_ref_get(&ref_))); }

 private:
  mutable GWeakRef ref_;
};

}  // namespace tk
