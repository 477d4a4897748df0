// The page's context menu as the one-view browser can honour it: no "Open ... in New Window"
// items (there is one window); Back, Forward, Stop and Reload run the control's own commands,
// as its buttons do (the engine's would pass by what the layer keeps of the page: markup
// reloaded by the engine shows an empty page); and "Copy Page Address" copies the address of
// the page shown, after any redirects. A menu the page has emptied stays empty, and unshown.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/core/glib_ptr.h"

namespace tk {

class PageMenu {
 public:
  struct Commands {
    std::function<void()> back, forward, stop, reload;
  };
  PageMenu(WebKitWebView* view, Commands commands);
  ~PageMenu();
  PageMenu(const PageMenu&) = delete;
  PageMenu& operator=(const PageMenu&) = delete;

 private:
  struct Entry;  // an item of the layer's own in the open menu
  gboolean MenuOpening(WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*);
  WebKitContextMenuItem* NewItem(const char* label, std::function<void()> run);
  void CopyPageAddress();
  void ForgetEntries();

  WebKitWebView* view_;
  Commands commands_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace tk
