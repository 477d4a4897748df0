/*
 * Rewrites an http or https address with its tracking pairs cut out of the query. Split finds the
 * host and the query's bounds as offsets into the address; WithoutTrackingParameters then walks
 * the query pair by pair and has Tracking judge each name, for some names by the address or host
 * too. Names are decoded only for that judgement: the result is pieced together from slices of the
 * original, so nothing is re-encoded. The slices are views, valid only while the caller's text
 * lives.
 */
#include "toolkit/core/trackingparams.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "toolkit/core/trackingnames.h"

namespace tk {
namespace {

namespace names = tracking_names;

struct Parts {
  std::string_view host;                  // as written, in any case
  size_t query_begin = 0, query_end = 0;  // the query's bytes, without '?' and '#'
  bool has_query = false;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::optional<Parts> Split(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lower(address.substr(0, colon));
  if ((scheme != "http" && scheme != "https") || address.substr(colon + 1, 2) != "//") return std::nullopt;
  const size_t authority = colon + 3;
  const size_t authority_end = std::min(address.find_first_of("/?#", authority), address.size());
  std::string_view host = address.substr(authority, authority_end - authority);
  if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  // A bracketed IPv6 host has colons of its own, so the cut comes right after the "]": "[::1]:80"
  // gives 5 and leaves "[::1]".
  const size_t port = host.starts_with('[') ? host.find(']') + 1 : host.find(':');
  if (port != std::string_view::npos && port <= host.size()) host = host.substr(0, port);
  Parts parts{host};
  const size_t fragment = std::min(address.find('#', authority_end), address.size());
  const size_t question = address.find('?', authority_end);
  if (question == std::string_view::npos || question > fragment) return parts;
  parts.has_query = true;
  parts.query_begin = question + 1;
  parts.query_end = fragment;
  return parts;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The name as a server reads it: "fb%63lid" is fbclid.
std::string Decoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it stays as text. Decoding is done once: "%2563" gives
    // "%63", not "c".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

bool OnSite(const std::string& host, std::string_view site) {
  return host == site ||
         (host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.');
}

bool Tracking(std::string_view name, std::string_view address, const std::string& host) {
  if (std::ranges::find(names::kAlways, name) != names::kAlways.end()) return true;
  for (const names::Conditional& conditional : names::kConditional)
    if (conditional.name == name)
      return std::ranges::none_of(conditional.kept_where, [&](std::string_view text) {
        // An empty text would be found in every address and so keep the parameter everywhere; it
        // is skipped.
        return !text.empty() && address.find(text) != std::string_view::npos;
      });
  for (const names::Scoped& scoped : names::kScoped)
    if (scoped.name == name)
      return std::ranges::any_of(scoped.sites,
                                 [&](std::string_view site) { return !site.empty() && OnSite(host, site); });
  return false;
}

}  // namespace

std::optional<std::string> WithoutTrackingParameters(std::string_view address) {
  const std::optional<Parts> parts = Split(address);
  if (!parts || !parts->has_query) return std::nullopt;
  const std::string host = Lower(parts->host);
  if (host == names::kExemptHost) return std::nullopt;
  const std::string_view query = address.substr(parts->query_begin, parts->query_end - parts->query_begin);
  std::vector<std::string_view> kept;
  bool dropped = false;
  // With <=, the empty pair after a final "&" is seen too: "a=1&" gives "a=1" and "", so the "&"
  // survives the rejoining.
  for (size_t begin = 0; begin <= query.size();) {
    const size_t end = std::min(query.find('&', begin), query.size());
    const std::string_view pair = query.substr(begin, end - begin);
    const size_t equals = pair.find('=');
    const bool has_value = equals != std::string_view::npos && equals + 1 < pair.size();
    if (has_value && Tracking(Decoded(pair.substr(0, equals)), address, host))
      dropped = true;
    else
      kept.push_back(pair);
    begin = end + 1;
  }
  if (!dropped) return std::nullopt;
  std::string result(address.substr(0, parts->query_begin - 1));  // up to the '?'
  for (size_t i = 0; i < kept.size(); ++i) {
    result += i == 0 ? '?' : '&';
    result += kept[i];
  }
  // "?fbclid=x&" keeps one empty pair, which leaves a bare "?" to take off. Two empty pairs still
  // give "?&".
  if (kept.size() == 1 && kept[0].empty()) result.pop_back();  // nothing left but an empty pair
  result += address.substr(parts->query_end);                  // the fragment, if any
  return result;
}

}  // namespace tk
