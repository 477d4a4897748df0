#include "toolkit/web/viewzoom.h"

#include <utility>

#include "toolkit/core/viewkeys.h"
#include "toolkit/widgets/keyevents.h"

namespace tk {

ViewZoom::ViewZoom(GtkOverlay* overlay, std::function<WebKitWebView*()> view)
    : view_(std::move(view)), notice_(overlay, GTK_ALIGN_END) {}

void ViewZoom::Feed(const zoom::Event& event) {
  WebKitWebView* view = view_();
  if (!view) return;
  const std::optional<zoom::Shown> shown = model_.Feed(event);
  if (!shown) return;
  // The view keeps it for every page from now on, also on a fresh web process after a crash
  // (FindAndZoom.TheZoomHoldsForTheNextPageAndAFreshProcess shows it).
  webkit_web_view_set_zoom_level(view, shown->percent / 100.0);
  notice_.Show(shown->notice);
}

bool ViewZoom::Scrolled(const GdkEventScroll& event) {
  if (!WheelZooms(ModifiersOf(event.state))) return false;  // the page scrolls
  switch (event.direction) {
    case GDK_SCROLL_UP:
      Feed(zoom::WheelClicks{-1});
      break;
    case GDK_SCROLL_DOWN:
      Feed(zoom::WheelClicks{1});
      break;
    case GDK_SCROLL_SMOOTH:
      Feed(zoom::WheelDelta{event.delta_y});
      break;
    default:
      break;
  }
  return true;
}

}  // namespace tk
