// What the status bubble over the bottom corner of a web view says, and which corner it takes:
// the full target of the link or image under the pointer, split so that its host stands out
// (a link naming one bank and going to another is told by the host); while the view loads and
// nothing is hovered, what is loading. Pure: addresses in, text out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk::bubble {

// An address as the bubble shows it: before + host + after is the whole of it (but where it had
// to be shortened, which is only ever after the host). Characters that could hide or reorder
// what is shown (controls, bidirectional marks) are percent-encoded.
struct Target {
  std::string before;  // the scheme and any user name ("https://", "https://bank.example@")
  std::string host;    // empty where the address names none (mailto:, data:)
  std::string after;   // the port, path, query and fragment
  bool operator==(const Target&) const = default;
};

// At most this many characters after the host, and before it; more are cut from the middle,
// with an ellipsis. A host is cut only past the longest a name can be (no server has it).
constexpr std::size_t kMostAfterHost = 120;
constexpr std::size_t kMostBeforeHost = 60;
constexpr std::size_t kMostHost = 253;

Target TargetOf(std::string_view address);

struct Text {
  std::string lead;  // "Loading " while loading, else empty
  Target target;
  bool operator==(const Text&) const = default;
};

// What the bubble says: the hovered target where there is one, else what is loading, else
// nothing (the bubble hides).
std::optional<Text> TextFor(std::string_view hovered, std::string_view loading);

// Where the bubble sits, and the place it would take at the other corner.
enum class Corner { Left, Right };
struct Box {
  int x, y, width, height;
};

// The corner the bubble should be in, now at now with extents box, for a pointer at (x, y): the
// other one when the pointer comes over it or within margin of it, so that it never hides what
// the user points at.
Corner CornerFor(Corner now, const Box& box, int x, int y, int margin);

}  // namespace tk::bubble
