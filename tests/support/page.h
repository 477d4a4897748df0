// Watching and questioning a real WebKit view from a test: waiting for loads to finish and
// reading the shown document back with scripts.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace testing_support {

// Counts the loads the view finishes, from construction on.
class LoadWatcher {
 public:
  explicit LoadWatcher(WebKitWebView* view);
  ~LoadWatcher();
  LoadWatcher(const LoadWatcher&) = delete;
  LoadWatcher& operator=(const LoadWatcher&) = delete;

  int Finished() const { return finished_; }
  int Failed() const { return failed_; }
  // Waits until count loads have finished in all; false on timeout.
  bool WaitForFinished(int count = 1);

 private:
  static void Changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  WebKitWebView* view_;
  int finished_ = 0;
  int failed_ = 0;
};

// The script's value as text (JSON for objects, "undefined" for none); "error: ..." if it threw.
std::string Evaluate(WebKitWebView* view, const std::string& script);

// The view's address, or "" when it has none.
std::string ViewUri(WebKitWebView* view);

}  // namespace testing_support
