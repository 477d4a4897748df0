// Gives the page the keys once a load the user asked for from outside it (Enter in the address
// field, a button) shows its page, unless the user has moved the focus meanwhile (pagefocus.h
// has the rule): Page Down and Space then scroll the new page at once, as in every browser.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "toolkit/core/pagefocus.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class FocusAfterLoad {
 public:
  explicit FocusAfterLoad(WebKitWebView* view);
  ~FocusAfterLoad();
  FocusAfterLoad(const FocusAfterLoad&) = delete;
  FocusAfterLoad& operator=(const FocusAfterLoad&) = delete;

  // The user asked for a load, with the focus where it is now.
  void LoadAsked();

 private:
  void LoadChanged(WebKitLoadEvent event);
  void FocusSet(GtkWidget* widget);
  void Unwatch();

  WebKitWebView* view_;
  PageFocus rule_;
  std::unique_ptr<WeakRef<GtkWindow>> window_;  // the window whose focus is watched
};

}  // namespace tk
