// Gives the page the keys once a load the user asked for from outside the control (Enter in the
// address field, a button) shows its page, unless the user has moved the focus meanwhile
// (pagefocus.h has the rule): Page Down and Space then scroll the new page at once, as in every
// browser. A load asked for with the focus in the control (its find bar, the page) leaves it.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "toolkit/core/pagefocus.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class FocusAfterLoad {
 public:
  // control: the control's widget, which holds view.
  FocusAfterLoad(GtkWidget* control, WebKitWebView* view);
  ~FocusAfterLoad();
  FocusAfterLoad(const FocusAfterLoad&) = delete;
  FocusAfterLoad& operator=(const FocusAfterLoad&) = delete;

  // The user asked for a load, with the focus where it is now.
  void LoadAsked();

 private:
  void LoadChanged(WebKitLoadEvent event);
  void FocusSet(GtkWidget* widget);
  gboolean KeyPressed(GdkEventKey* event);
  void Clicked(gint presses, gdouble x, gdouble y);
  bool InPage(GtkWidget* widget) const;
  void Unwatch();

  GtkWidget* control_;
  WebKitWebView* view_;
  PageFocus rule_;
  std::unique_ptr<WeakRef<GtkWindow>> window_;  // the window whose focus is watched
  RefPtr<GtkGesture> clicks_;                   // in that window, seen before its widgets
};

}  // namespace tk
