#include "support/page.h"

#include <optional>

#include "support/main_loop.h"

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
  std::optional<std::string> result;
  auto done = [](GObject* source, GAsyncResult* async, gpointer data) {
    auto* out = static_cast<std::optional<std::string>*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
    if (!value) {
      *out = std::string("error: ") + error->message;
      g_error_free(error);
      return;
    }
    char* text = jsc_value_is_object(value) && !jsc_value_is_array(value) ? jsc_value_to_json(value, 0)
                                                                         : jsc_value_to_string(value);
    *out = text ? text : "";
    g_free(text);
    g_object_unref(value);
  };
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, done, &result);
  if (!RunUntil([&] { return result.has_value(); })) return "error: timed out";
  return *result;
}

std::string ViewUri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

}  // namespace testing_support
