// ViewTools: what the web browser control puts over its view, and the keys and wheel that work
// it: the find bar (findbar.h), made when first opened, since most sessions never search, and
// the zoom (viewzoom.h). Keys come decoded (keyevents.h) and do what viewkeys.h says.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "toolkit/core/keystroke.h"
#include "toolkit/core/viewkeys.h"
#include "toolkit/web/findbar.h"
#include "toolkit/web/viewzoom.h"

namespace tk {

class ViewTools {
 public:
  // overlay gives what the view lies in, view the view; each null once it is gone.
  ViewTools(std::function<GtkOverlay*()> overlay, std::function<WebKitWebView*()> view);

  ViewZoom& Zoom() { return zoom_; }
  const ViewZoom& Zoom() const { return zoom_; }

  // A key pressed anywhere in the view's window: true when it was one of the view's own.
  bool KeyPressed(const Keystroke& key);
  // The wheel over the view: true when it zoomed.
  bool Scrolled(const GdkEventScroll& event) { return zoom_.Scrolled(event); }
  // A new document has been loaded: an open find bar searches it.
  void PageLoaded();

 private:
  FindBarState BarState() const;
  void Run(ViewKey key);

  std::function<GtkOverlay*()> overlay_;
  std::function<WebKitWebView*()> view_;
  ViewZoom zoom_;
  std::unique_ptr<FindBar> find_bar_;
};

}  // namespace tk
