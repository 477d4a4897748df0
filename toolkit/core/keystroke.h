// A key press as the layer's key tables read it, whatever toolkit it came from: the key (an X
// keysym, the numbers GDK's key values use, in lower case), the modifiers held, and for a letter
// of another script the Latin letter of the same key in another layout of the keyboard, so
// that Ctrl+L works by its place on a Cyrillic or Greek layout as other programs' shortcuts do.
#pragma once

#include <cstdint>

#include "toolkit/core/set.h"

namespace tk {

// Other stands for any modifier but these three (Super, Hyper, Meta). Caps Lock and Num Lock
// are not modifiers here: they change no key's meaning.
enum class Modifier { Shift, Ctrl, Alt, Other };
using Modifiers = Set<Modifier>;

// (Not "KeyPress": X11's headers, which tests include, take that name for a macro.)
struct Keystroke {
  std::uint32_t keysym = 0;  // lower case
  Modifiers modifiers;
  std::uint32_t latin = 0;  // a to z, only where keysym is a letter of another script; else 0

  // Whether the key is wanted, by its own keysym or by its Latin letter.
  bool Is(std::uint32_t wanted) const { return keysym == wanted || (latin != 0 && latin == wanted); }
};

// The keys the layer's tables name.
namespace keysym {
constexpr std::uint32_t zero = 0x30, plus = 0x2b, minus = 0x2d, equal = 0x3d, underscore = 0x5f, a = 0x61, d = 0x64,
                        f = 0x66, g = 0x67, l = 0x6c, p = 0x70, q = 0x71, r = 0x72, w = 0x77, z = 0x7a,
                        ISO_Enter = 0xfe34, Return = 0xff0d, Escape = 0xff1b, Home = 0xff50, Left = 0xff51,
                        Right = 0xff53, KP_Enter = 0xff8d, KP_Home = 0xff95, KP_Left = 0xff96, KP_Right = 0xff98,
                        KP_Insert = 0xff9e, KP_Add = 0xffab, KP_Subtract = 0xffad, KP_0 = 0xffb0, F3 = 0xffc0,
                        F5 = 0xffc2, F6 = 0xffc3;
}

}  // namespace tk
