// Tracking parameters: the query parameters that sites add to links only to follow a user from
// one site to the next (fbclid, gclid, msclkid, mc_eid, _hsenc...). Every request a page makes is
// sent without them (the web process extension calls this before each request leaves).
//
// The list is Brave's query filter (github.com/brave/brave-core, components/query_filter/utils.cc,
// Mozilla Public License 2.0), kept as data in trackingnames.h: its simple names, the names it
// keeps on some addresses (mkt_tok on unsubscribe pages, h_sid and h_slt under /email/), the
// names it drops only on some sites (igshid on instagram.com, ref_src on twitter.com...) and the
// host it leaves alone (urldefense.com, whose links carry a checksum of the address). Unlike Brave, a request to the
// same site loses them too: a link's parameters are stripped whatever site it points to, as a
// navigation may be same-site and still carry another site's identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk {

// address without the tracking parameters of its query, or nothing where it has none (or is not
// an http or https address). A parameter goes only where it has a value ("fbclid=x", as Brave);
// its name is compared as the server reads it (percent-decoded) and in its exact case. Every
// other byte stays as it was: the other parameters in their order and encoding, empty pairs,
// the fragment; a query left empty loses its "?".
std::optional<std::string> WithoutTrackingParameters(std::string_view address);

}  // namespace tk
