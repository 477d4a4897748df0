/*
 * Splits an address into the text before its host, the host and the rest, and picks the corner for
 * showing it. TextFor chooses which address to show and hands it to TargetOf, which first makes it
 * readable, then splits it, then shortens the pieces. CornerFor is separate and keeps no state:
 * the caller passes the present corner in.
 */
#include "toolkit/core/statusbubble.h"

#include <glib.h>

namespace tk::bubble {
namespace {

// Controls, and the marks that reorder or hide text (LRE..RLO, LRI..PDI, LRM, RLM, ALM,
// zero-width characters): a target must read as it is.
bool Hides(gunichar c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0x061C || c == 0xFEFF;
}

void AppendEncoded(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char b : bytes) {
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

// Gives valid UTF-8 without NUL bytes, which the character counting in Shortened relies on.
// U+202E, for example, becomes %E2%80%AE.
std::string Readable(std::string_view text) {
  std::string out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {  // not UTF-8
      // Only one byte is encoded, so decoding resumes at the very next one and valid text after a
      // bad byte is kept.
      AppendEncoded(out, std::string_view(p, 1));
      ++p;
      continue;
    }
    const char* next = g_utf8_next_char(p);
    if (Hides(c))
      AppendEncoded(out, std::string_view(p, next - p));
    else
      out.append(p, next);
    p = next;
  }
  return out;
}

// Cuts text to at most most characters, from the middle, on character boundaries.
std::string Shortened(const std::string& text, std::size_t most = kMostAfterHost) {
  const glong length = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  if (static_cast<std::size_t>(length) <= most) return text;
  // The ellipsis counts towards the limit: for 120, 60 characters, the ellipsis and 59 more.
  const glong keep_start = static_cast<glong>(most) / 2, keep_end = static_cast<glong>(most) - keep_start - 1;
  const char* head_end = g_utf8_offset_to_pointer(text.c_str(), keep_start);
  const char* tail = g_utf8_offset_to_pointer(text.c_str(), length - keep_end);
  return std::string(text.c_str(), head_end) + "…" + std::string(tail);
}

}  // namespace

Target TargetOf(std::string_view address) {
  const std::string text = Readable(address);
  const std::size_t scheme_end = text.find("://");
  const std::size_t first_break = text.find_first_of("/?#");
  if (scheme_end == std::string::npos || scheme_end > first_break) return {"", "", Shortened(text)};
  const std::size_t authority = scheme_end + 3;
  std::size_t authority_end = text.find_first_of("/?#", authority);
  if (authority_end == std::string::npos) authority_end = text.size();
  // A user name before the host ("https://bank.example@evil.example/") is not the host.
  const std::size_t at = text.rfind('@', authority_end - 1);
  // The last '@' of the authority counts; one found before the authority is ignored.
  const std::size_t host = at != std::string::npos && at >= authority ? at + 1 : authority;
  std::size_t host_end = authority_end;
  // An IPv6 host has colons of its own, so "[::1]:80" is cut after the bracket.
  if (host < text.size() && text[host] == '[') {
    const std::size_t close = text.find(']', host);
    host_end = close != std::string::npos && close < authority_end ? close + 1 : authority_end;
  } else if (const std::size_t colon = text.find(':', host); colon < authority_end) {
    host_end = colon;
  }
  // Each piece has its own limit, so a long user name or path takes no room from the host.
  return {Shortened(text.substr(0, host), kMostBeforeHost), Shortened(text.substr(host, host_end - host), kMostHost),
          Shortened(text.substr(host_end))};
}

std::optional<Text> TextFor(std::string_view hovered, std::string_view loading) {
  if (!hovered.empty()) return Text{"", TargetOf(hovered)};
  if (!loading.empty()) return Text{"Loading ", TargetOf(loading)};
  return std::nullopt;
}

// The box must be the one at the present corner: a stale box after a move would send the bubble
// back. Once the pointer leaves, the bubble stays where it is.
Corner CornerFor(Corner now, const Box& box, int x, int y, int margin) {
  const bool near =
      x >= box.x - margin && x < box.x + box.width + margin && y >= box.y - margin && y < box.y + box.height + margin;
  if (!near) return now;
  return now == Corner::Left ? Corner::Right : Corner::Left;
}

}  // namespace tk::bubble
