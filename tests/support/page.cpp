/*
 * Two observers and a few free functions let a test follow a WebKit view. LoadWatcher and
 * ViewObserver connect to the view's signals with themselves as the data and keep what they see in
 * their own fields. Evaluate turns WebKit's asynchronous script call into a blocking one by
 * running the main loop until the callback has stored a result. ShownText is one such script, and
 * WaitForText repeats it until the text turns up.
 */
#include "support/page.h"

#include <memory>
#include <optional>

#include "support/main_loop.h"
#include "toolkit/widgets/gtk_support.h"

namespace testing_support {

LoadWatcher::LoadWatcher(WebKitWebView* view) : view_(view) {
  // The reference keeps the view valid for the destructor, even if its owner has let go of it by
  // then.
  g_object_ref(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(Changed), this);
}

LoadWatcher::~LoadWatcher() {
  // The handlers hold this as their data, so they must go before the object does; the view is
  // released only afterwards.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

// The count runs from construction, not from this call: to wait for a second load, pass 2.
bool LoadWatcher::WaitForFinished(int count) {
  return RunUntil([&] { return finished_ >= count; });
}

void LoadWatcher::Changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // WebKit ends a failed load with this event too, so a finished load need not be a successful
  // one.
  if (event == WEBKIT_LOAD_FINISHED) ++static_cast<LoadWatcher*>(self)->finished_;
}

ViewObserver::ViewObserver(WebKitWebView* view, bool block_navigation)
    : view_(view), block_navigation_(block_navigation) {
  g_object_ref(view_);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(DecidePolicy), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(ScriptDialog), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(ContextMenu), this);
}

ViewObserver::~ViewObserver() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

gboolean ViewObserver::DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) {
  auto* observer = static_cast<ViewObserver*>(self);
  // New windows and responses are left to the view's other handlers.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  observer->navigations_.push_back(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  // The address is recorded before this choice, so a blocked navigation is listed as well.
  if (!observer->block_navigation_) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean ViewObserver::ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  static_cast<ViewObserver*>(self)->alerts_.push_back(webkit_script_dialog_get_message(dialog));
  return TRUE;  // handled: closed when this returns
}

gboolean ViewObserver::ContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                   gpointer self) {
  static_cast<ViewObserver*>(self)->context_menus_.push_back(static_cast<int>(webkit_context_menu_get_n_items(menu)));
  return TRUE;  // not shown: a popup would hold the pointer
}

std::string Evaluate(WebKitWebView* view, const std::string& script) {
  // WebKit calls back even after a timeout here (cancelled, later): the result lives on the
  // heap, shared with the callback, never on this stack.
  using Result = std::shared_ptr<std::optional<std::string>>;
  const Result result = std::make_shared<std::optional<std::string>>();
  auto done = [](GObject* source, GAsyncResult* async, gpointer data) noexcept {
    // Takes over the heap copy made for this call, so it is freed on either way out.
    const std::unique_ptr<Result> out(static_cast<Result*>(data));
    GError* error = nullptr;
    const auto value =
        tk::RefPtr<JSCValue>::Adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error));
    const std::unique_ptr<GError, decltype(&g_error_free)> owned_error(error, g_error_free);
    if (!value) {
      **out = std::string("error: ") + error->message;
      return;
    }
    JSCValue* js = value.get();
    // An array is an object to JavaScriptCore too, hence the second test: {a:1} becomes JSON,
    // while [1,2] becomes "1,2".
    const std::unique_ptr<char, decltype(&g_free)> text(
        jsc_value_is_object(js) && !jsc_value_is_array(js) ? jsc_value_to_json(js, 0) : jsc_value_to_string(js),
        g_free);
    **out = text ? text.get() : "";
  };
  const auto cancellable = tk::RefPtr<GCancellable>::Adopt(g_cancellable_new());
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, cancellable.get(), done,
                                      new Result(result));
  if (!RunUntil([&] { return result->has_value(); })) {
    // The callback still runs after this and writes to its own share of the result, which nobody
    // reads any more.
    g_cancellable_cancel(cancellable.get());
    return "error: timed out";
  }
  return **result;
}

std::string ShownText(WebKitWebView* view) { return Evaluate(view, "document.body ? document.body.innerText : ''"); }

bool WaitForText(WebKitWebView* view, const std::string& fragment) {
  // The deadline is looked at between scripts, so a slow last script can carry the wait past it.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ShownText(view).find(fragment) != std::string::npos) return true;
    RunFor(50ms);
  }
  return false;
}

std::string ViewUri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

}  // namespace testing_support
