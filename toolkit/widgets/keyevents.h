// The one reading of GDK's key events: every module that takes keys sees them as a Keystroke
// (keystroke.h), with the same modifiers and the same Latin letter for a key of another script.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/core/keystroke.h"

namespace tk {

Keystroke KeystrokeOf(const GdkEventKey& event);

// The modifiers held in an event's state (a key's, the wheel's), Caps Lock and Num Lock aside.
Modifiers ModifiersOf(guint state);

}  // namespace tk
