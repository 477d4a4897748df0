#include "toolkit/core/address.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/text.h"

namespace tk {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Strips white space (Unicode's) and control characters from both ends.
std::string Trimmed(const std::string& text) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  while (begin < end) {
    const gunichar c = g_utf8_get_char(begin);
    if (!g_unichar_isspace(c) && !IsControl(static_cast<unsigned char>(*begin))) break;
    begin = g_utf8_next_char(begin);
  }
  while (end > begin) {
    const char* last = g_utf8_prev_char(end);
    const gunichar c = g_utf8_get_char(last);
    if (!g_unichar_isspace(c) && !IsControl(static_cast<unsigned char>(*last))) break;
    end = last;
  }
  return std::string(begin, end);
}

// Tabs and line breaks inside are dropped (as browsers do with pasted addresses); any other
// control character is percent-encoded, so that none can cut the address short.
std::string WithoutControls(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c == '\t' || c == '\r' || c == '\n') continue;
    if (IsControl(c)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The scheme the text starts with, or "" when it has none. "host:port" is not a scheme,
// although URI syntax would read "localhost" in "localhost:8080" as one.
std::string SchemeOf(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return "";
  std::size_t i = 1;
  while (i < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  if (i >= text.size() || text[i] != ':') return "";
  std::size_t digits = i + 1;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  const bool port =
      digits > i + 1 && (digits == text.size() || std::string("/?#").find(text[digits]) != std::string::npos);
  return port ? "" : Lowered(text.substr(0, i));
}

}  // namespace

std::optional<std::string> WebAddressOf(std::u16string_view typed) {
  const std::string text = WithoutControls(Trimmed(ToUtf8(typed)));
  if (text.empty()) return std::nullopt;
  if (text[0] == '/') {
    const GPtr<char> uri(g_filename_to_uri(text.c_str(), nullptr, nullptr));
    return uri ? std::optional<std::string>(uri.get()) : std::nullopt;
  }
  const std::string scheme = SchemeOf(text);
  if (scheme == "javascript") return std::nullopt;
  if (!scheme.empty()) return text;
  // Over https first where the host is a name, as the web view tries every http address of one
  // (httpsfirst.h): to http where the site has no https, which https here would never reach.
  return "http://" + text;
}

bool IsHttps(std::string_view address) {
  return address.size() >= 6 && g_ascii_strncasecmp(address.data(), "https:", 6) == 0;
}

}  // namespace tk
