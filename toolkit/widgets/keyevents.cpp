/*
 * Turns GDK key events into Keystrokes that compare the same whatever the letter case, lock keys
 * or keyboard layout. KeystrokeOf lowers the key value, has ModifiersOf reduce the state, and asks
 * the keymap for a Latin letter only when the key types a character outside ASCII.
 */
#include "toolkit/widgets/keyevents.h"

#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

// KeystrokeOf stores GDK's key values unchanged as keysyms, so a constant that differed would
// never match its key; here it stops the build instead.
static_assert(keysym::zero == GDK_KEY_0 && keysym::plus == GDK_KEY_plus && keysym::minus == GDK_KEY_minus &&
              keysym::equal == GDK_KEY_equal && keysym::underscore == GDK_KEY_underscore && keysym::a == GDK_KEY_a &&
              keysym::d == GDK_KEY_d && keysym::f == GDK_KEY_f && keysym::g == GDK_KEY_g && keysym::l == GDK_KEY_l &&
              keysym::p == GDK_KEY_p && keysym::q == GDK_KEY_q && keysym::r == GDK_KEY_r && keysym::w == GDK_KEY_w &&
              keysym::z == GDK_KEY_z && keysym::ISO_Enter == GDK_KEY_ISO_Enter && keysym::Return == GDK_KEY_Return &&
              keysym::Escape == GDK_KEY_Escape && keysym::Home == GDK_KEY_Home && keysym::Left == GDK_KEY_Left &&
              keysym::Right == GDK_KEY_Right && keysym::KP_Enter == GDK_KEY_KP_Enter &&
              keysym::KP_Home == GDK_KEY_KP_Home && keysym::KP_Left == GDK_KEY_KP_Left &&
              keysym::KP_Right == GDK_KEY_KP_Right && keysym::KP_Insert == GDK_KEY_KP_Insert &&
              keysym::KP_Add == GDK_KEY_KP_Add && keysym::KP_Subtract == GDK_KEY_KP_Subtract &&
              keysym::KP_0 == GDK_KEY_KP_0 && keysym::F3 == GDK_KEY_F3 && keysym::F5 == GDK_KEY_F5 &&
              keysym::F6 == GDK_KEY_F6);

// The Latin letter the key has in another layout of the keyboard, or 0.
guint LatinKeyvalOf(const GdkEventKey& event) {
  GdkDisplay* display = event.window ? gdk_window_get_display(event.window) : gdk_display_get_default();
  if (!display) return 0;
  GOutPtr<GdkKeymapKey> entries;
  GOutPtr<guint> keyvals;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keycode(gdk_keymap_get_for_display(display), event.hardware_keycode, entries.out(),
                                          keyvals.out(), &count))
    return 0;
  // Level 0 is the key without Shift. With a Russian and a US layout installed, the physical C key
  // lists a Cyrillic letter, which fails the a to z test, and c, which is returned. With the
  // Russian layout alone the result is 0.
  for (gint i = 0; i < count; ++i) {
    const guint lower = gdk_keyval_to_lower(keyvals.get()[i]);
    if (entries.get()[i].level == 0 && lower >= GDK_KEY_a && lower <= GDK_KEY_z) return lower;
  }
  return 0;
}

}  // namespace

Modifiers ModifiersOf(guint state) {
  state &= gtk_accelerator_get_default_mod_mask();  // not Caps Lock, not Num Lock
  Modifiers modifiers;
  if (state & GDK_SHIFT_MASK) modifiers.Include(Modifier::Shift);
  if (state & GDK_CONTROL_MASK) modifiers.Include(Modifier::Ctrl);
  if (state & GDK_MOD1_MASK) modifiers.Include(Modifier::Alt);
  // Keeps a combination with Super, Hyper or Meta distinct: Super+Ctrl+F gives Ctrl and Other, not
  // plain Ctrl.
  if (state & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) modifiers.Include(Modifier::Other);
  return modifiers;
}

// Shift+F gives the keysym f with Shift among the modifiers, so the case lives only there. F5 has
// no character (Unicode 0) and skips the Latin lookup, as does any ASCII letter.
Keystroke KeystrokeOf(const GdkEventKey& event) {
  Keystroke key{gdk_keyval_to_lower(event.keyval), ModifiersOf(event.state)};
  // A letter of another script: the key's Latin letter too, as other programs' shortcuts have it.
  if (gdk_keyval_to_unicode(key.keysym) > 0x7F) key.latin = LatinKeyvalOf(event);
  return key;
}

}  // namespace tk
