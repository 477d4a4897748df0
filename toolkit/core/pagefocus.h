// Who gets the keys after a load: when a load the user started from outside the page (Enter in
// the address field, a button) shows its page, the page gets the focus, so that Page Down and
// Space scroll it at once; unless the user has moved the focus meanwhile, which then stays
// where the user put it. Pure: the adapter names what has the focus by any number it likes.
#pragma once

#include <cstdint>
#include <optional>

namespace tk {

class PageFocus {
 public:
  using Owner = std::uintptr_t;  // what has the focus (0: nothing)

  // The user asked for a load while owner had the focus.
  void LoadAsked(Owner owner);
  // The focus went to owner: a move of the user's unless it is where it was when asked.
  void FocusMoved(Owner owner);
  // The user pressed a key or clicked outside the page: typing on (the next address, say) where
  // the focus is, which then stays there.
  void UserActed() { asked_from_.reset(); }
  // A page has shown (the load committed): true where the page is to get the focus now.
  bool PageShown();
  // A load or process end that the request was not for: nothing is owed any more.
  void Forget() { asked_from_.reset(); }

 private:
  std::optional<Owner> asked_from_;  // while a page is owed the focus
};

}  // namespace tk
