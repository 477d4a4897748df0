/*
 * Ties callbacks and widgets to the lifetime of C++ objects. Deferred calls and timers are GLib
 * main loop sources that their owner's destructor removes, and their actions run inside Guarded. A
 * widget handle keeps its widget's memory valid even after GTK has destroyed the widget, and
 * records that destruction in a flag.
 */
#include "toolkit/widgets/gtk_support.h"

#include <algorithm>
#include <memory>

namespace tk {

void AddStyle(GtkWidget* widget, const char* css) {
  const RefPtr<GtkCssProvider> provider = RefPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

struct DeferredCalls::Call {
  DeferredCalls* owner;
  std::function<void()> action;
  guint source = 0;
};

DeferredCalls::~DeferredCalls() {
  // An action may be running right now (and destroying this owner): detach before removing.
  const std::vector<Call*> pending = std::move(pending_);
  // Removing a source leads to Forget, which deletes the Call. For an action that is running now,
  // GLib delays that until the action returns, when this object may be gone; the null owner then
  // keeps Forget away from pending_.
  for (Call* call : pending) call->owner = nullptr;
  for (Call* call : pending) g_source_remove(call->source);
}

void DeferredCalls::Post(std::function<void()> action) {
  auto* call = new Call{this, std::move(action)};  // owned by the source: Forget deletes it
  // Default priority, not the lower one of g_idle_add, so the action does not wait behind redraws.
  call->source = g_idle_add_full(G_PRIORITY_DEFAULT, Run, call, Forget);
  pending_.push_back(call);
}

gboolean DeferredCalls::Run(gpointer data) {
  Guarded(static_cast<Call*>(data)->action);
  return G_SOURCE_REMOVE;
}

void DeferredCalls::Forget(gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  if (!call->owner) return;
  auto& pending = call->owner->pending_;
  pending.erase(std::remove(pending.begin(), pending.end(), call.get()), pending.end());
}

void Timer::Start(guint interval_ms, std::function<bool()> tick) {
  Stop();
  tick_ = std::move(tick);
  source_ = g_timeout_add(interval_ms, Fire, this);
}

void Timer::Stop() {
  if (source_) g_source_remove(std::exchange(source_, 0));
}

gboolean Timer::Fire(gpointer self) {
  // The tick may stop or restart the timer, but must not destroy it.
  auto* timer = static_cast<Timer*>(self);
  // Tells whether the tick restarted the timer. If source 7 is running and its tick calls Start,
  // source_ becomes, say, 12; a false result then ends 7 but must leave 12 recorded, or Stop could
  // not remove it.
  const guint running = timer->source_;
  bool again = false;
  // A copy runs: a tick that restarts the timer replaces tick_ while it runs.
  const std::function<bool()> tick = timer->tick_;
  // If the tick throws, again stays false and the timer stops.
  Guarded([&] { again = tick(); });
  if (again) return G_SOURCE_CONTINUE;
  if (timer->source_ == running) timer->source_ = 0;
  return G_SOURCE_REMOVE;
}

WidgetHandle::WidgetHandle(GtkWidget* widget, void* signal_owner) : widget_(widget), signal_owner_(signal_owner) {
  g_signal_connect(widget, "destroy", G_CALLBACK(OnDestroy), this);
}

WidgetHandle::~WidgetHandle() {
  GtkWidget* widget = widget_.get();
  // Handlers go before the widget is destroyed, so the owner's own destroy handler does not run
  // during its destruction. The pointer is valid even if GTK destroyed the widget earlier, because
  // widget_ still holds a reference.
  g_signal_handlers_disconnect_by_data(widget, this);
  if (signal_owner_) g_signal_handlers_disconnect_by_data(widget, signal_owner_);
  if (destroyed_) return;
  if (gtk_widget_is_toplevel(widget)) {
    gtk_widget_destroy(widget);
  } else if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
  }
}

void WidgetHandle::OnDestroy(GtkWidget*, gpointer self) { static_cast<WidgetHandle*>(self)->destroyed_ = true; }

}  // namespace tk
