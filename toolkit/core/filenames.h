// Names for files written on the user's behalf: the name a server proposes for a download, made
// into one plain name that is safe to offer in the user's own folder. Pure text rules, no GTK.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

// What a name may take in bytes on the file systems a desktop uses.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// What a proposed name is cut to: readable in a dialog, and leaving room for the suffixes a
// file carries while it arrives (see PartialFileName).
inline constexpr std::size_t kMaxProposedNameBytes = 200;

// A plain name for the name a server proposes, fit to join to a folder of the user's:
// - only the last part of a path counts ("../../.bashrc" -> "bashrc", "a\b" -> "b");
// - control characters (C0, DEL, C1), invisible direction and format marks, and the characters
//   other systems forbid in names (< > : " | ? *) become "_"; bytes that are not UTF-8 too;
// - no leading dots or white space (nothing hidden), no trailing dots or white space;
// - at most kMaxProposedNameBytes bytes, cut between characters, keeping a short extension;
// - fallback when nothing is left ("", "...", "/").
std::string SafeFileName(std::string_view proposed, std::string_view fallback = "download");

// Shortens name to at most max_bytes bytes without cutting a UTF-8 character, keeping its
// extension (up to 16 bytes, dot included) when there is room for some of the stem too.
std::string ShortenFileName(std::string_view name, std::size_t max_bytes);

// The name a download is written under, beside the name chosen, until it is complete:
// "<name>.part", or "<name>-<attempt>.part" for attempt > 0 when that one is taken. Always
// short enough that the engine's own working suffix (".wkdownload") still fits.
std::string PartialFileName(std::string_view name, int attempt = 0);

}  // namespace tk
