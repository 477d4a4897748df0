/*
 * Decides whether an address is for another program rather than the view. The scheme is parsed out
 * in lower case, which the exact comparison with the two lists relies on. An address without one
 * stays with the view.
 */
#include "toolkit/core/otherschemes.h"

#include <algorithm>
#include <cctype>

namespace tk {
namespace {

constexpr std::string_view kViewSchemes[] = {"http", "https",      "file", "about", "data",
                                             "blob", "javascript", "ftp",  "ws",    "wss"};
constexpr std::string_view kDesktopSchemes[] = {"mailto", "tel",  "sms",    "callto", "sip",  "sips",   "xmpp",
                                                "irc",    "ircs", "magnet", "news",   "nntp", "webcal", "geo"};

bool OneOf(const std::string& scheme, const auto& schemes) {
  return std::find(std::begin(schemes), std::end(schemes), scheme) != std::end(schemes);
}

}  // namespace

std::string SchemeOfAddress(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0]))) return "";
  // "localhost:8080" is a host and port, not the scheme "localhost".
  std::size_t digits = colon + 1;
  while (digits < address.size() && std::isdigit(static_cast<unsigned char>(address[digits]))) ++digits;
  // At least one digit is required, so "file:/tmp" keeps its scheme though a slash follows the
  // colon.
  if (digits > colon + 1 && (digits == address.size() || address[digits] == '/')) return "";
  std::string scheme;
  for (const char c : address.substr(0, colon)) {
    // A colon further on in a path or query ends here: "example.com/a:b" has a slash before it, so
    // no scheme.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

bool IsForOtherProgram(std::string_view address, bool desktop_has_program) {
  const std::string scheme = SchemeOfAddress(address);
  // Tested before desktop_has_program, so "https" stays in the view even where the desktop has a
  // program for it.
  if (scheme.empty() || OneOf(scheme, kViewSchemes)) return false;
  return desktop_has_program || OneOf(scheme, kDesktopSchemes);
}

}  // namespace tk
