#include "toolkit/core/trackerrules.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <vector>

namespace tk::trackers {
namespace {

// The list's names of resource types, and WebKit's. WebKit's "raw" covers every load of a
// script's own (fetch, XMLHttpRequest, beacons, WebSockets).
constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    {"script", "script"},
    {"image", "image"},
    {"stylesheet", "style-sheet"},
    {"font", "font"},
    {"media", "media"},
    {"xmlhttprequest", "raw"},
    {"xhr", "raw"},
    {"ping", "raw"},
    {"websocket", "raw"},
    {"other", "raw"},
    {"subdocument", "document"},
};

// What "||" stands for: any scheme, then the host or one of its subdomains.
constexpr std::string_view kHostStart = "^[^:]+://+([^:/]+\\.)?";
// The list's separator "^": anything but a letter, a digit or _ - . %. (The list's "or the end of
// the address" has no form in WebKit's regular expressions; a host is always followed by ':' or
// '/' in the addresses WebKit matches.)
constexpr std::string_view kSeparator = "[^a-zA-Z0-9_.%-]";

struct Trigger {
  std::string url_filter;
  std::set<std::string_view> types;
  std::vector<std::string> if_domains, unless_domains;
  bool third_party = false;
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool Printable(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c > 0x20 && c < 0x7f; });
}

bool Cosmetic(std::string_view line) {
  for (std::string_view mark : {"##", "#@#", "#?#", "#$#", "#%#"})
    if (line.find(mark) != std::string_view::npos) return true;
  return false;
}

bool PlainHost(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (std::string_view(".+?$(){}[]\\|").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The pattern as WebKit's regular expression, or nothing where it would match every address.
std::optional<std::string> UrlFilterOf(std::string_view pattern) {
  std::string filter;
  bool host_start = false;
  if (pattern.starts_with("||")) {
    host_start = true;
    pattern.remove_prefix(2);
    filter = kHostStart;
  } else if (pattern.starts_with('|')) {
    pattern.remove_prefix(1);
    filter = "^";
  }
  const bool at_end = pattern.ends_with('|');
  if (at_end) pattern.remove_suffix(1);
  if (pattern.find_first_not_of("*^") == std::string_view::npos) return std::nullopt;
  // The commonest rule, a whole host: its end is where the port or the path starts.
  if (host_start && pattern.ends_with('^') && PlainHost(pattern.substr(0, pattern.size() - 1)))
    return filter + Escaped(pattern.substr(0, pattern.size() - 1)) + "[:/]";
  for (const char c : pattern) {
    if (c == '*')
      filter += ".*";
    else if (c == '^')
      filter += kSeparator;
    else
      filter += Escaped(std::string_view(&c, 1));
  }
  if (at_end) filter += '$';
  return filter;
}

// WebKit's domains are lower case; "*" takes in the subdomains, as the list's domains do.
std::optional<std::string> DomainOf(std::string_view name) {
  if (name.empty() || !Printable(name) || name.ends_with(".*")) return std::nullopt;
  std::string domain = "*";
  for (const char c : name) domain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return domain;
}

bool ReadDomains(std::string_view list, Trigger& trigger) {
  for (size_t begin = 0; begin <= list.size();) {
    const size_t end = std::min(list.find('|', begin), list.size());
    std::string_view name = list.substr(begin, end - begin);
    const bool excluded = name.starts_with('~');
    if (excluded) name.remove_prefix(1);
    const std::optional<std::string> domain = DomainOf(name);
    if (!domain) return false;
    (excluded ? trigger.unless_domains : trigger.if_domains).push_back(*domain);
    begin = end + 1;
  }
  // WebKit takes one or the other in a rule, never both.
  return trigger.if_domains.empty() || trigger.unless_domains.empty();
}

bool ReadOption(std::string_view option, Trigger& trigger) {
  const size_t equals = option.find('=');
  const std::string_view name = option.substr(0, equals);
  if (name == "third-party" || name == "3p") {
    trigger.third_party = true;
    return true;
  }
  if (name == "domain" && equals != std::string_view::npos) return ReadDomains(option.substr(equals + 1), trigger);
  for (const auto& [list_name, webkit_name] : kTypes)
    if (name == list_name) {
      trigger.types.insert(webkit_name);
      return true;
    }
  return false;  // anything else: first-party only, negated types, redirects, priorities...
}

std::string JsonList(const auto& items) {
  std::string json = "[";
  for (const auto& item : items) json += (json.size() > 1 ? ",\"" : "\"") + std::string(item) + '"';
  return json + ']';
}

// Backslashes are the only characters of a rule that JSON needs escaped (all are printable ASCII
// without quotes).
std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') json += '\\';
    json += c;
  }
  return json + '"';
}

std::string JsonOf(const Trigger& trigger, bool exception) {
  std::string json = "{\"trigger\":{\"url-filter\":" + JsonString(trigger.url_filter);
  if (!exception || trigger.third_party) json += ",\"load-type\":[\"third-party\"]";
  if (!trigger.types.empty()) json += ",\"resource-type\":" + JsonList(trigger.types);
  if (!trigger.if_domains.empty()) json += ",\"if-domain\":" + JsonList(trigger.if_domains);
  if (!trigger.unless_domains.empty()) json += ",\"unless-domain\":" + JsonList(trigger.unless_domains);
  return json + "},\"action\":{\"type\":\"" + (exception ? "ignore-previous-rules" : "block") + "\"}}";
}

bool NetworkRule(std::string_view line) {
  return !line.empty() && !line.starts_with('!') && !line.starts_with('[') && !Cosmetic(line);
}

}  // namespace

std::optional<Rule> RuleOf(std::string_view line) {
  line = Trimmed(line);
  if (!NetworkRule(line) || !Printable(line)) return std::nullopt;
  const bool exception = line.starts_with("@@");
  if (exception) line.remove_prefix(2);
  const size_t dollar = line.rfind('$');
  const std::string_view pattern = line.substr(0, dollar);
  if (pattern.size() > 1 && pattern.starts_with('/') && pattern.ends_with('/')) return std::nullopt;
  Trigger trigger;
  if (dollar != std::string_view::npos) {
    const std::string_view options = line.substr(dollar + 1);
    for (size_t begin = 0; begin <= options.size();) {
      const size_t end = std::min(options.find(',', begin), options.size());
      if (!ReadOption(options.substr(begin, end - begin), trigger)) return std::nullopt;
      begin = end + 1;
    }
  }
  const std::optional<std::string> url_filter = UrlFilterOf(pattern);
  if (!url_filter) return std::nullopt;
  trigger.url_filter = *url_filter;
  return Rule{JsonOf(trigger, exception), exception};
}

Conversion Convert(std::string_view list) {
  Conversion conversion;
  std::vector<std::string> exceptions;
  std::string blocks;
  for (size_t begin = 0; begin < list.size();) {
    const size_t end = std::min(list.find('\n', begin), list.size());
    const std::string_view line = Trimmed(list.substr(begin, end - begin));
    begin = end + 1;
    if (!NetworkRule(line)) continue;
    const std::optional<Rule> rule = RuleOf(line);
    if (!rule) {
      ++conversion.skipped;
      continue;
    }
    ++conversion.converted;
    if (rule->exception)
      exceptions.push_back(rule->json);
    else
      blocks += (blocks.empty() ? "" : ",") + rule->json;
  }
  conversion.json = "[" + blocks;
  for (const std::string& exception : exceptions)
    conversion.json += (conversion.json.size() > 1 ? "," : "") + exception;
  conversion.json += "]";
  return conversion;
}

}  // namespace tk::trackers
