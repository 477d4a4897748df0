// The layer's few tools for holding GTK objects and connecting their signals safely:
// references are held by RAII, and every signal handler runs inside a guard, because no C++
// exception may unwind through GTK's C frames: what escapes goes to the exception sink.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/core/exception.h"
#include "toolkit/core/glib_ptr.h"

namespace tk {

TK_DEFINE_GPTR_DELETER(GdkEvent, gdk_event_free);
TK_DEFINE_GPTR_DELETER(GdkKeymapKey, g_free);  // an array of them
TK_DEFINE_GPTR_DELETER(GtkRecentInfo, gtk_recent_info_unref);
TK_DEFINE_GPTR_DELETER(PangoAttrList, pango_attr_list_unref);

// Gives widget a style sheet of its own, over the theme's.
void AddStyle(GtkWidget* widget, const char* css);

// Runs actions from the main loop once the event being handled is done, each inside the
// guard. Actions still pending when it goes are dropped, so none outlives its owner.
class DeferredCalls {
 public:
  DeferredCalls() = default;
  ~DeferredCalls();
  DeferredCalls(const DeferredCalls&) = delete;
  DeferredCalls& operator=(const DeferredCalls&) = delete;

  void Post(std::function<void()> action);

 private:
  struct Call;
  static gboolean Run(gpointer call);
  static void Forget(gpointer call);
  std::vector<Call*> pending_;  // owned by their idle sources
};

// A repeating timer on the main loop. Each tick runs inside the guard; the timer stops when the
// tick returns false, when Stop is called, or when the object goes (never from its own tick).
class Timer {
 public:
  Timer() = default;
  ~Timer() { Stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Replaces any tick running: tick is called every interval_ms from now on.
  void Start(guint interval_ms, std::function<bool()> tick);
  void Stop();
  bool Running() const { return source_ != 0; }

 private:
  static gboolean Fire(gpointer self);
  std::function<bool()> tick_;
  guint source_ = 0;
};

// Owns a widget for a component. When the component goes, the widget leaves its GTK parent (a
// toplevel is destroyed) and every handler the component connected is disconnected. If GTK
// destroys the widget first (its window closed), get() returns null from then on.
class WidgetHandle {
 public:
  WidgetHandle(GtkWidget* widget, void* signal_owner);
  ~WidgetHandle();
  WidgetHandle(const WidgetHandle&) = delete;
  WidgetHandle& operator=(const WidgetHandle&) = delete;

  GtkWidget* get() const { return destroyed_ ? nullptr : widget_.get(); }

 private:
  static void OnDestroy(GtkWidget*, gpointer self);
  RefPtr<GtkWidget> widget_;  // sunk: the handle holds the widget until it goes
  void* signal_owner_;
  bool destroyed_ = false;
};

// Connects a member function of Self as a signal handler of instance: the C callback receives
// (instance, Args..., self). What the member throws goes to the exception display, and the
// signal then gets a value-initialised return (FALSE: the event goes on as if unhandled).
template <auto Method>
struct Slot;

template <class Self, class R, class... Args, R (Self::*Method)(Args...)>
struct Slot<Method> {
  static R Invoke(gpointer, Args... args, gpointer self) noexcept {
    if constexpr (std::is_void_v<R>) {
      Guarded([&] { (static_cast<Self*>(self)->*Method)(args...); });
    } else {
      R result{};
      Guarded([&] { result = (static_cast<Self*>(self)->*Method)(args...); });
      return result;
    }
  }
};

template <auto Method, class Self>
gulong Connect(gpointer instance, const char* signal, Self* self) {
  return g_signal_connect(instance, signal, G_CALLBACK(Slot<Method>::Invoke), self);
}

template <auto Method, class Self>
gulong ConnectAfter(gpointer instance, const char* signal, Self* self) {
  return g_signal_connect_after(instance, signal, G_CALLBACK(Slot<Method>::Invoke), self);
}

}  // namespace tk
