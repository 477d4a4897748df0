/*
 * Turns keys into find bar and zoom actions: KeyPressed has ViewKeyOf judge the key against the
 * bar's present state, and Run carries out the result.
 */
#include "toolkit/web/viewtools.h"

#include <optional>
#include <utility>

namespace tk {

// zoom_ is built from the members, since the parameters have been moved from by then; overlay is
// called here already, so it must work during construction.
ViewTools::ViewTools(std::function<GtkOverlay*()> overlay, std::function<WebKitWebView*()> view)
    : overlay_(std::move(overlay)), view_(std::move(view)), zoom_(overlay_(), view_) {}

FindBarState ViewTools::BarState() const {
  if (!find_bar_) return {};
  return {find_bar_->IsOpen(), find_bar_->HasFocus()};
}

bool ViewTools::KeyPressed(const Keystroke& key) {
  // With the view gone no key is taken, not even a zoom key.
  if (!view_()) return false;
  const std::optional<ViewKey> view_key = ViewKeyOf(key, BarState());
  if (!view_key) return false;
  Run(*view_key);
  return true;
}

void ViewTools::Run(ViewKey key) {
  // Closing keeps the bar, so opening it again reuses the same one.
  if (key == ViewKey::OpenFind && !find_bar_) find_bar_ = std::make_unique<FindBar>(overlay_(), view_);
  // The bar's other keys come only while it is open (see BarState), so it is there for them.
  switch (key) {
    case ViewKey::OpenFind:
      find_bar_->Open();
      break;
    case ViewKey::FindNext:
      find_bar_->Next();
      break;
    case ViewKey::FindPrevious:
      find_bar_->Previous();
      break;
    case ViewKey::CloseFind:
      find_bar_->Close();
      break;
    case ViewKey::ZoomIn:
      zoom_.Feed(zoom::In{});
      break;
    case ViewKey::ZoomOut:
      zoom_.Feed(zoom::Out{});
      break;
    case ViewKey::ZoomReset:
      zoom_.Feed(zoom::Reset{});
      break;
  }
}

void ViewTools::PageLoaded() {
  if (find_bar_) find_bar_->PageLoaded();
}

}  // namespace tk
