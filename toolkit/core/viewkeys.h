// The web view's own keys, which work wherever the focus is in its window: find in page and
// zoom. What some of them do depends on the find bar: its step keys are its own only while it
// is open, and Esc closes it only while the focus is in it (elsewhere Esc is the page's, or the
// window's Stop).
#pragma once

#include <optional>

#include "toolkit/core/keystroke.h"

namespace tk {

enum class ViewKey { OpenFind, FindNext, FindPrevious, CloseFind, ZoomIn, ZoomOut, ZoomReset };

struct FindBarState {
  bool open = false;
  bool focused = false;  // the focus is in the bar: its field or one of its buttons
};

// What the key does to the view, if anything: Ctrl+F opens the find bar; F3 and Ctrl+G go to
// the next match, with Shift the previous one; Esc closes the bar; Ctrl with plus (or =),
// minus and 0, on either the main keys or the keypad, zoom, whether Shift is held or not
// (plus is a shifted key on many layouts).
std::optional<ViewKey> ViewKeyOf(const Keystroke& key, FindBarState bar);

// Enter in the find bar's field (any Enter key) goes to the next match, with Shift to the
// previous one.
std::optional<ViewKey> FindFieldKeyOf(const Keystroke& key);

// Whether the wheel turned with these modifiers held zooms the page, rather than scrolls it.
bool WheelZooms(Modifiers modifiers);

}  // namespace tk
