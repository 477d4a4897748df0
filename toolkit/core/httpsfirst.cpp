#include "toolkit/core/httpsfirst.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/trackingparams.h"

namespace tk {
TK_DEFINE_GPTR_DELETER(GUri, g_uri_unref);
}  // namespace tk

namespace tk::httpsfirst {
namespace {

struct Parts {
  std::string scheme, host, rest;  // rest: port, path and query, as the server gets them
};

std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The parts of an http or https address that name what is asked for: the fragment never leaves
// the browser, the scheme's own port is no port, an empty path is "/".
std::optional<Parts> PartsOf(std::string_view address) {
  const std::string text(address);
  const GPtr<GUri> uri(
      g_uri_parse(text.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr));
  if (!uri || !g_uri_get_host(uri.get())) return std::nullopt;
  Parts parts{Lower(g_uri_get_scheme(uri.get())), Lower(g_uri_get_host(uri.get())), ""};
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  const int port = g_uri_get_port(uri.get());  // the scheme's own where none is written
  // Appended rather than ":" + string: g++ 12 at -O3 warns wrongly of overlapping copies there.
  if (port != -1 && port != (parts.scheme == "https" ? 443 : 80)) parts.rest.append(":").append(std::to_string(port));
  const std::string path = g_uri_get_path(uri.get());
  parts.rest += path.empty() ? "/" : path;
  if (const char* query = g_uri_get_query(uri.get())) parts.rest += std::string("?") + query;
  return parts;
}

// An address as the engine sends it and reports it, in one form: the web process extension
// drops tracking parameters from every request.
std::string Key(std::string_view address) {
  const std::optional<Parts> parts = PartsOf(WithoutTrackingParameters(address).value_or(std::string(address)));
  return parts ? parts->scheme + "://" + parts->host + parts->rest : "";
}

// The https address the engine asks for in place of an http one.
std::string UpgradedKey(std::string_view http_address) { return "https" + Key(http_address).substr(4); }

// Whether an upgraded load's failure says the host has no https that works: nothing listening,
// a connection or handshake that broke, a certificate that did not verify, no answer before the
// engine's timer, a redirect loop. Not a name that did not resolve (http would fail alike), a
// stop or a newer load, a block, or an address the view cannot show.
bool HttpsDoesNotWork(LoadErrorClass error) {
  switch (error) {
    case LoadErrorClass::NoSuchHost:
    case LoadErrorClass::Cancelled:
    case LoadErrorClass::CannotShow:
    case LoadErrorClass::Blocked:
      return false;
    default:
      return true;
  }
}

bool Local(const std::string& host) {
  return host == "localhost" || host.ends_with(".localhost") || g_hostname_is_ip_address(host.c_str());
}

}  // namespace

bool ShouldUpgrade(std::string_view address, const std::set<std::string>& failed_hosts) {
  const std::optional<Parts> parts = PartsOf(address);
  if (!parts || parts->scheme != "http" || Local(parts->host) || failed_hosts.contains(parts->host)) return false;
  // A port of its own is a server of its own, which may well have no https at all.
  return parts->rest.starts_with('/');
}

Answer Machine::Feed(const Event& event) {
  return std::visit([this](const auto& e) { return On(e); }, event);
}

Answer Machine::On(const NavigationAsked& event) {
  ++decisions_;
  if (fallback_ && Key(event.address) == Key(*fallback_)) return {{SetUpgrade{false}}};
  const std::optional<Parts> parts = PartsOf(event.address);
  if (!parts || parts->scheme != "http") return {{SetUpgrade{true}}};  // nothing to upgrade: the default
  if (!ShouldUpgrade(event.address, failed_hosts_)) return {{SetUpgrade{false}}};
  upgraded_.push_back({UpgradedKey(event.address), event.address, decisions_});
  return {{SetUpgrade{true}}};
}

Answer Machine::On(const Failed& event) {
  const std::string failed = Key(event.address);
  if (fallback_ && failed == Key(*fallback_)) {
    fallback_.reset();  // http fails too: its error shows, and nothing is tried again
    return {};
  }
  const auto found = std::ranges::find_if(
      upgraded_, [&](const Upgrade& upgrade) { return !failed.empty() && upgrade.https == failed; });
  if (found == upgraded_.end()) return {};  // not upgraded by us: an https address, a redirect
  const Upgrade upgrade = *found;
  upgraded_.erase(found);
  // WebKitGTK 2.50 now and then reports a certificate that does not verify as a load cancelled
  // by its network code (BareView.WebKitReportsACertificateFailureAsCancelled shows it); nobody
  // cancelled it where neither a stop nor a newer navigation came since.
  const bool certificate =
      event.error == LoadErrorClass::Cancelled && event.engine_cancelled && upgrade.decision == decisions_;
  if (!certificate && !HttpsDoesNotWork(event.error)) return {};
  failed_hosts_.insert(PartsOf(upgrade.http)->host);
  upgraded_.clear();
  fallback_ = upgrade.http;
  return {{LoadHttp{upgrade.http}}, /*failure_handled=*/true};
}

Answer Machine::On(const Committed& event) {
  upgraded_.clear();
  const std::optional<std::string> fallback = std::exchange(fallback_, std::nullopt);
  if (!fallback || Key(event.address) != Key(*fallback)) return {};
  return {{SayUnencrypted{PartsOf(*fallback)->host}}};
}

Answer Machine::On(const Stopped&) {
  upgraded_.clear();
  return {};
}

}  // namespace tk::httpsfirst
