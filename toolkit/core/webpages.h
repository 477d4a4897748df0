// The pages the web view shows in place of a page that cannot be shown.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>

namespace tk {

// For a page whose web process crashed or was killed.
std::string CrashPage(std::string_view uri);

// For a page that was stopped because its process did not respond (a script that never
// yields, say).
std::string StoppedPage(std::string_view uri);

// For a page whose process was ended because it used more memory than a page may.
std::string MemoryPage(std::string_view uri);

// For a page whose certificate did not verify; names each problem found.
std::string CertificatePage(std::string_view uri, GTlsCertificateFlags errors);

std::string EscapeHtml(std::string_view text);

// A page of the layer's own in the style of those above: title as its title and heading, then
// body (markup, whose text the caller has escaped), read out by a screen reader as it shows.
std::string LayerPage(std::string_view title, const std::string& body);
// The address a page names, as a line of its own (nothing for none or about:blank), abridged.
std::string AddressLine(std::string_view uri);
// Text cut to at most kMostShown characters, from the middle: a page of pasted text is no
// address to lay out whole (the engine takes many seconds over a line of a million letters).
constexpr std::size_t kMostShown = 2000;
std::string Abridged(std::string_view text);

}  // namespace tk
