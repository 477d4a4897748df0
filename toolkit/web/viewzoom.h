// ViewZoom: the zoom of a web view's pages (the model is zoom::Model in pagezoom.h) carried out
// on the view: the view's zoom level follows the model, which the view keeps for every page it
// shows from then on, and a notice over the view names each level.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "toolkit/core/pagezoom.h"
#include "toolkit/widgets/notice.h"

namespace tk {

class ViewZoom {
 public:
  // The notice goes over the main child of overlay, near its bottom edge, clear of the find bar
  // at the top; view gives the view zoomed, or null once it is gone.
  ViewZoom(GtkOverlay* overlay, std::function<WebKitWebView*()> view);

  int Percent() const { return model_.Percent(); }
  // Steps the zoom; nothing happens once there is no view.
  void Feed(const zoom::Event& event);
  // Ctrl with the wheel over the view zooms: true when the scroll was taken for that.
  bool Scrolled(const GdkEventScroll& event);

 private:
  std::function<WebKitWebView*()> view_;
  zoom::Model model_;
  Notice notice_;
};

}  // namespace tk
