// Watching and questioning a real WebKit view from a test: waiting for loads to finish and
// reading the shown document back with scripts.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace testing_support {

// Counts the loads the view finishes, from construction on.
class LoadWatcher {
 public:
  explicit LoadWatcher(WebKitWebView* view);
  ~LoadWatcher();
  LoadWatcher(const LoadWatcher&) = delete;
  LoadWatcher& operator=(const LoadWatcher&) = delete;

  int Finished() const { return finished_; }
  // Waits until count loads have finished in all; false on timeout.
  bool WaitForFinished(int count = 1);

 private:
  static void Changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  WebKitWebView* view_;
  int finished_ = 0;
};

// Records what the view is asked to do: the addresses of navigations it decides on, the
// messages of script dialogs (closed at once) and the context menus it would show (not shown).
class ViewObserver {
 public:
  explicit ViewObserver(WebKitWebView* view, bool block_navigation = false);
  ~ViewObserver();
  ViewObserver(const ViewObserver&) = delete;
  ViewObserver& operator=(const ViewObserver&) = delete;

  const std::vector<std::string>& Navigations() const { return navigations_; }
  const std::vector<std::string>& Alerts() const { return alerts_; }
  // Item counts of the context menus asked for, in order.
  const std::vector<int>& ContextMenus() const { return context_menus_; }

 private:
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);
  WebKitWebView* view_;
  bool block_navigation_;
  std::vector<std::string> navigations_;
  std::vector<std::string> alerts_;
  std::vector<int> context_menus_;
};

// The script's value as text (JSON for objects, "undefined" for none); "error: ..." if it threw.
std::string Evaluate(WebKitWebView* view, const std::string& script);

// The text the page shows (its body's innerText).
std::string ShownText(WebKitWebView* view);

// Waits until the page shows text containing fragment; false on timeout.
bool WaitForText(WebKitWebView* view, const std::string& fragment);

// The view's address, or "" when it has none.
std::string ViewUri(WebKitWebView* view);

}  // namespace testing_support
