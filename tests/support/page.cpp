#include "support/page.h"

#include <memory>
#include <optional>

#include "support/main_loop.h"
#include "toolkit/gtk_support.h"

namespace testing_support {

LoadWatcher::LoadWatcher(WebKitWebView* view) : view_(view) {
  g_object_ref(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(Changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(LoadFailed), this);
}

LoadWatcher::~LoadWatcher() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

bool LoadWatcher::WaitForFinished(int count) {
  return RunUntil([&] { return finished_ >= count; });
}

void LoadWatcher::Changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) ++static_cast<LoadWatcher*>(self)->finished_;
}

gboolean LoadWatcher::LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
  ++static_cast<LoadWatcher*>(self)->failed_;
  return FALSE;
}

std::string Evaluate(WebKitWebView* view, const std::string& script) {
  // WebKit calls back even after a timeout here (cancelled, later): the result lives on the
  // heap, shared with the callback, never on this stack.
  using Result = std::shared_ptr<std::optional<std::string>>;
  const Result result = std::make_shared<std::optional<std::string>>();
  auto done = [](GObject* source, GAsyncResult* async, gpointer data) noexcept {
    const std::unique_ptr<Result> out(static_cast<Result*>(data));
    GError* error = nullptr;
    const auto value = tk::RefPtr<JSCValue>::Adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error));
    const std::unique_ptr<GError, decltype(&g_error_free)> owned_error(error, g_error_free);
    if (!value) {
      **out = std::string("error: ") + error->message;
      return;
    }
    JSCValue* js = value.get();
    const std::unique_ptr<char, decltype(&g_free)> text(
        jsc_value_is_object(js) && !jsc_value_is_array(js) ? jsc_value_to_json(js, 0) : jsc_value_to_string(js), g_free);
    **out = text ? text.get() : "";
  };
  const auto cancellable = tk::RefPtr<GCancellable>::Adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, cancellable.get(), done,
                                      new Result(result));
  if (!RunUntil([&] { return result->has_value(); })) {
    g_cancellable_cancel(cancellable.get());
    return "error: timed out";
  }
  return **result;
}

std::string ViewUri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

}  // namespace testing_support
