// The window's command keys as a table: each key with its modifiers, and keys that must stay
// the page's or the field's (the same letters with other modifiers, editing keys).
#include "toolkit/core/commandkeys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using tk::CommandOfKey;
using tk::Modifier;
using tk::Modifiers;
using tk::WindowCommand;
namespace keysym = tk::keysym;

constexpr std::uint32_t kHome = keysym::Home, kEnd = 0xff57, kBackSpace = 0xff08, kDelete = 0xffff, kUp = 0xff52,
                        kReturn = 0xff0d, kA = 0x61, kZ = 0x7a, kF = 0x66, kL = keysym::l;

struct Case {
  std::uint32_t keysym;
  Modifiers modifiers;
  std::optional<WindowCommand> command;
};

TEST(CommandKeys, EachKeyRunsItsCommand) {
  const Case cases[] = {
      {keysym::l, {Modifier::Ctrl}, WindowCommand::FocusAddress},
      {keysym::d, {Modifier::Alt}, WindowCommand::FocusAddress},
      {keysym::F6, {}, WindowCommand::FocusAddress},
      {keysym::Left, {Modifier::Alt}, WindowCommand::Back},
      {keysym::KP_Left, {Modifier::Alt}, WindowCommand::Back},
      {keysym::Right, {Modifier::Alt}, WindowCommand::Forward},
      {keysym::KP_Right, {Modifier::Alt}, WindowCommand::Forward},
      {keysym::F5, {}, WindowCommand::Reload},
      {keysym::r, {Modifier::Ctrl}, WindowCommand::Reload},
      {keysym::Escape, {}, WindowCommand::Stop},
      {keysym::Home, {Modifier::Alt}, WindowCommand::Home},
      {keysym::KP_Home, {Modifier::Alt}, WindowCommand::Home},
      {keysym::q, {Modifier::Ctrl}, WindowCommand::Exit},
      {keysym::w, {Modifier::Ctrl}, WindowCommand::Exit},
      {keysym::p, {Modifier::Ctrl}, WindowCommand::Print},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandOfKey({c.keysym, c.modifiers}), c.command) << std::hex << c.keysym;
}

TEST(CommandKeys, OtherModifiersAndEditingKeysAreNotCommands) {
  const Case cases[] = {
      // The modifiers must be exactly the command's.
      {kL, {}, std::nullopt},
      {kL, {Modifier::Ctrl, Modifier::Shift}, std::nullopt},
      {kL, {Modifier::Ctrl, Modifier::Alt}, std::nullopt},
      {kL, {Modifier::Ctrl, Modifier::Other}, std::nullopt},
      {keysym::Left, {}, std::nullopt},
      {keysym::Left, {Modifier::Ctrl}, std::nullopt},
      {keysym::Escape, {Modifier::Shift}, std::nullopt},
      {keysym::F5, {Modifier::Alt}, std::nullopt},
      {keysym::r, {}, std::nullopt},
      {keysym::q, {}, std::nullopt},
      // A field's editing keys, and find, which is not the window's.
      {kHome, {}, std::nullopt},
      {kEnd, {}, std::nullopt},
      {kBackSpace, {}, std::nullopt},
      {kDelete, {}, std::nullopt},
      {kUp, {}, std::nullopt},
      {keysym::Right, {}, std::nullopt},
      {keysym::Right, {Modifier::Shift}, std::nullopt},
      {kA, {Modifier::Ctrl}, std::nullopt},
      {kZ, {Modifier::Ctrl}, std::nullopt},
      {kReturn, {}, std::nullopt},
      {kReturn, {Modifier::Ctrl}, std::nullopt},
      {kF, {Modifier::Ctrl}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandOfKey({c.keysym, c.modifiers}), c.command) << std::hex << c.keysym;
}

}  // namespace

// On a Cyrillic layout the keys of L and R give д and к: by their Latin letters they are still
// Ctrl+L and Ctrl+R, and with other modifiers still nothing.
TEST(CommandKeys, ALetterOfAnotherScriptIsTheCommandOfItsLatinLetter) {
  constexpr std::uint32_t kCyrillicDe = 0x6c4, kCyrillicKa = 0x6cb;
  struct LatinCase {
    tk::Keystroke key;
    std::optional<WindowCommand> command;
  } cases[] = {
      {{kCyrillicDe, {Modifier::Ctrl}, kL}, WindowCommand::FocusAddress},
      {{kCyrillicKa, {Modifier::Ctrl}, keysym::r}, WindowCommand::Reload},
      {{kCyrillicDe, {}, kL}, std::nullopt},
      {{kCyrillicDe, {Modifier::Ctrl, Modifier::Shift}, kL}, std::nullopt},
      {{kCyrillicDe, {Modifier::Ctrl}, 0}, std::nullopt},  // no Latin layout on the keyboard
  };
  for (const LatinCase& c : cases) EXPECT_EQ(CommandOfKey(c.key), c.command) << std::hex << c.key.keysym;
}
