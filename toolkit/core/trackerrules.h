// Tracker rules: the network rules of a filter list in Adblock Plus syntax (EasyPrivacy's, see
// data/trackers/) turned into WebKit's content rule list (JSON), which the engine compiles into
// a content filter. Only what WebKit can say the same way is converted; every other rule is left
// out and counted, so that a rule converted never blocks more than the list meant.
//
// Every block applies to third-party loads only: the address the user visits is never blocked,
// and a site's own subdomains are its own (metrics.example.com on example.com), as the list's
// "$third-party" means.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk::trackers {

// One rule of WebKit's list, as JSON, and whether it is an exception (it undoes the blocks
// before it, so exceptions go last).
struct Rule {
  std::string json;
  bool exception = false;
};

// The rule for one line of the list, or nothing where the line is no network rule (a comment,
// a header, a cosmetic rule) or one of a form WebKit cannot say alike (regular expressions, the
// options $important, $redirect, $csp, $removeparam, $badfilter, $popup, $document, negated
// types, a domain list that both includes and excludes, any option not known here, a pattern
// that is not ASCII or matches every address).
std::optional<Rule> RuleOf(std::string_view line);

struct Conversion {
  std::string json;  // an array of rules, blocks first, exceptions last
  int converted = 0;
  int skipped = 0;  // network rules left out (comments and cosmetic rules are not counted)
};

// The whole list, one rule a line.
Conversion Convert(std::string_view list);

}  // namespace tk::trackers
