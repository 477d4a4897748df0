// The tracking parameters' names: Brave's query filter (github.com/brave/brave-core,
// components/query_filter/utils.cc), as data. This file, unlike the rest of the program, is under
// the Mozilla Public License 2.0 (https://mozilla.org/MPL/2.0/), as its source is: see
// trackingparams.h for how the names are used.
#pragma once

#include <array>
#include <string_view>

namespace tk::tracking_names {

// Brave's kSimpleQueryStringTrackers: dropped wherever they appear.
constexpr std::array<std::string_view, 57> kAlways = {
    "__hsfp",
    "__hssc",
    "__hstc",
    "__s",
    "_bhlid",
    "_branch_match_id",
    "_branch_referrer",
    "_gl",
    "_hsenc",
    "_kx",
    "_openstat",
    "at_recipient_id",
    "at_recipient_list",
    "bbeml",
    "bsft_clkid",
    "bsft_uid",
    "dclid",
    "et_rid",
    "fb_action_ids",
    "fb_comment_id",
    "fbclid",
    "gbraid",
    "gclid",
    "guce_referrer",
    "guce_referrer_sig",
    "hsCtaTracking",
    "irclickid",
    "mc_eid",
    "ml_subscriber",
    "ml_subscriber_hash",
    "msclkid",
    "mtm_cid",
    "oft_c",
    "oft_ck",
    "oft_d",
    "oft_id",
    "oft_ids",
    "oft_k",
    "oft_lk",
    "oft_sk",
    "oly_anon_id",
    "oly_enc_id",
    "pk_cid",
    "rb_clickid",
    "s_cid",
    "srsltid",
    "ss_email_id",
    "twclid",
    "unicorn_click_id",
    "vero_conv",
    "vero_id",
    "vgo_ee",
    "wbraid",
    "wickedid",
    "yclid",
    "ymclid",
    "ysclid",
};

// Brave's kConditionalQueryStringTrackers: kept where the address holds one of the texts (an
// unsubscribe link needs its token to work).
struct Conditional {
  std::string_view name;
  std::array<std::string_view, 3> kept_where;
};
constexpr Conditional kConditional[] = {
    {"h_sid", {"/email/"}},
    {"h_slt", {"/email/"}},
    {"mkt_tok", {"unsubscribe", "Unsubscribe", "emailWebview"}},
};

// Brave's kScopedQueryStringTrackers: dropped only on these sites (and their subdomains), where
// the name means tracking; elsewhere it may be a page's own parameter.
struct Scoped {
  std::string_view name;
  std::array<std::string_view, 2> sites;
};
constexpr Scoped kScoped[] = {
    {"igsh", {"instagram.com"}},           {"igshid", {"instagram.com"}},       {"ref_src", {"twitter.com", "x.com"}},
    {"ref_url", {"twitter.com", "x.com"}}, {"si", {"youtube.com", "youtu.be"}},
};

// Brave's kExemptedHostnames: a link protection service, whose links carry a checksum of the
// address.
constexpr std::string_view kExemptHost = "urldefense.com";

}  // namespace tk::tracking_names
