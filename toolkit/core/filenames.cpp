#include "toolkit/core/filenames.h"

#include <optional>

namespace tk {
namespace {

// The engine writes a download under its destination's name plus this until it is complete.
constexpr std::string_view kEngineWorkingSuffix = ".wkdownload";
constexpr std::size_t kMaxExtensionBytes = 16;

// The code point at the front of text, and its length in bytes; nothing for a byte that does
// not begin a well-formed UTF-8 sequence (overlong forms and surrogates included).
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
std::optional<Decoded> DecodeFront(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length;
  char32_t code_point, minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
    return std::nullopt;
  return Decoded{code_point, length};
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Characters that must not reach a file name: they are invisible, reorder what the user reads
// (a name can pose as "invoice.pdf" while ending in ".exe"), or other systems refuse them.
bool IsUnsafe(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // C0, DEL, C1 controls
  if (c >= 0x200B && c <= 0x200F) return true;            // zero widths, direction marks
  if (c >= 0x2028 && c <= 0x202E) return true;            // line breaks, embeddings, overrides
  if (c >= 0x2060 && c <= 0x2069) return true;            // word joiner, invisible operators, isolates
  if (c == 0xFEFF) return true;                           // zero width no-break space
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// The last part of a path: what follows the last separator, trailing separators aside.
std::string_view LastPart(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return path.substr(start);
}

std::string Cleaned(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::optional<Decoded> decoded = DecodeFront(text);
    if (!decoded || IsUnsafe(decoded->code_point)) {
      out += '_';
      text.remove_prefix(decoded ? decoded->length : 1);
    } else {
      out += text.substr(0, decoded->length);
      text.remove_prefix(decoded->length);
    }
  }
  return out;
}

bool IsDotOrSpace(char c) { return c == '.' || c == ' '; }

std::string_view Trimmed(std::string_view name) {
  while (!name.empty() && IsDotOrSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsDotOrSpace(name.back())) name.remove_suffix(1);
  return name;
}

// The longest front of text of at most max_bytes bytes that ends between UTF-8 characters.
std::string_view CutBetweenCharacters(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string_view WithoutTrailingDotsOrSpaces(std::string_view text) {
  while (!text.empty() && IsDotOrSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ShortenFileName(std::string_view name, std::size_t max_bytes) {
  if (name.size() <= max_bytes) return std::string(name);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    const std::string_view extension = name.substr(dot);
    if (extension.size() <= kMaxExtensionBytes && extension.size() < max_bytes) {
      const std::string_view stem =
          WithoutTrailingDotsOrSpaces(CutBetweenCharacters(name.substr(0, dot), max_bytes - extension.size()));
      if (!stem.empty()) return std::string(stem) + std::string(extension);
    }
  }
  return std::string(WithoutTrailingDotsOrSpaces(CutBetweenCharacters(name, max_bytes)));
}

std::string SafeFileName(std::string_view proposed, std::string_view fallback) {
  const std::string cleaned = Cleaned(LastPart(proposed));
  const std::string_view name = Trimmed(cleaned);
  if (name.empty()) return std::string(fallback);
  return ShortenFileName(name, kMaxProposedNameBytes);
}

std::string PartialFileName(std::string_view name, int attempt) {
  const std::string suffix = attempt > 0 ? '-' + std::to_string(attempt) + ".part" : ".part";
  const std::size_t room = kMaxFileNameBytes - kEngineWorkingSuffix.size() - suffix.size();
  return std::string(CutBetweenCharacters(name, room)) + suffix;
}

}  // namespace tk
