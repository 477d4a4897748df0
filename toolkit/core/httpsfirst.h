// https first: which of the web view's navigations go to https before http, and what becomes of
// one whose https does not work. The engine upgrades a navigation (WebKit's HTTPS-by-default,
// set for each navigation as it is decided); this model says for which, and falls back to http,
// once, where the https attempt found nothing listening, a connection that broke, a certificate
// that did not verify, or no answer in time. An address that was https to begin with keeps its
// error (a certificate page, say). Pure: events in, actions out; the web browser's adapter
// (toolkit/web/httpsfirst.h) turns signals into events and actions into calls.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/core/loaderrors.h"

namespace tk::httpsfirst {

// ---- Events: what the engine reports ----

// A navigation is being decided (of the main frame or of a frame in it: the engine does not
// say, and upgrades the main frame's alone).
struct NavigationAsked {
  std::string address;
};
// A load of the main frame failed. engine_cancelled: reported as cancelled by the engine's own
// network code (G_IO_ERROR_CANCELLED), not by a stop or a newer load.
struct Failed {
  std::string address;
  LoadErrorClass error;
  bool engine_cancelled = false;
};
// A load of the main frame committed: the page at address shows.
struct Committed {
  std::string address;
};

// The user stopped loading.
struct Stopped {};

using Event = std::variant<NavigationAsked, Failed, Committed, Stopped>;

// ---- Actions: what the adapter does, in order ----

// The engine's upgrade, on or off for the navigation being decided (the answer to each
// NavigationAsked).
struct SetUpgrade {
  bool on;
  bool operator==(const SetUpgrade&) const = default;
};
// Loads the http address in place of its https that failed, once the failed load has ended.
struct LoadHttp {
  std::string address;
  bool operator==(const LoadHttp&) const = default;
};
// Tells the user that the page of host came over http: it has no https that works.
struct SayUnencrypted {
  std::string host;
  bool operator==(const SayUnencrypted&) const = default;
};

using Action = std::variant<SetUpgrade, LoadHttp, SayUnencrypted>;

struct Answer {
  std::vector<Action> actions;
  // To a failure: the fallback follows, so the engine shows no page of its own for it.
  bool failure_handled = false;
  bool operator==(const Answer&) const = default;
};

// Whether a navigation to address goes to https first: an http address on the default port,
// of a host that is none of an IP address, localhost or a name under it, and failed_hosts.
bool ShouldUpgrade(std::string_view address, const std::set<std::string>& failed_hosts);

class Machine {
 public:
  Answer Feed(const Event& event);

 private:
  Answer On(const NavigationAsked& event);
  Answer On(const Failed& event);
  Answer On(const Committed& event);
  Answer On(const Stopped&);

  struct Upgrade {
    std::string https;  // as the engine asks for it (the web process extension drops tracking parameters)
    std::string http;   // as it was asked for
    int decision;       // which decision it was: a failure of the latest alone can be the engine's own cancel
  };
  // The navigations upgraded since the last commit or stop.
  std::vector<Upgrade> upgraded_;
  int decisions_ = 0;
  // Hosts whose https failed this session: they stay on http until it ends (in memory only).
  std::set<std::string> failed_hosts_;
  // The http address loading in place of its https, until it commits or fails.
  std::optional<std::string> fallback_;
};

}  // namespace tk::httpsfirst
