/*
 * A request stays owed until the focus reaches a different owner or the first page shown uses it
 * up.
 */
#include "toolkit/core/pagefocus.h"

namespace tk {

void PageFocus::LoadAsked(Owner owner) { asked_from_ = owner; }

void PageFocus::FocusMoved(Owner owner) {
  if (asked_from_ && *asked_from_ != owner) asked_from_.reset();
}

bool PageFocus::PageShown() {
  const bool owed = asked_from_.has_value();
  asked_from_.reset();
  return owed;
}

}  // namespace tk
