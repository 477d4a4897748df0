/*
 * Checks the removal of tracking parameters from the query of a web address. The function returns
 * the shortened address, or nullopt when there is nothing to remove, and whatever it keeps must
 * stay byte for byte as it was. The first test covers the rules and their exceptions in a table of
 * whole addresses. The second goes through the names that are removed on any site.
 */
#include "toolkit/core/trackingparams.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using std::nullopt;

// Some names depend on the rest of the address. mkt_tok stays if the path or the query speaks of
// unsubscribing, in upper or lower case, or the path is emailWebview. Names tied to a site cover
// its subdomains, and the host is compared without regard to case, so m.YouTube.com loses si.
// notinstagram.com merely ends in the same letters and keeps igshid. The exemption of
// urldefense.com is narrower: it holds for that exact host, and the www address is stripped.
TEST(TrackingParameters, AreDroppedAndEverythingElseStaysAsItWas) {
  // Pairs are split at & and the remaining ones joined again. In ?a=1&&fbclid=2&&b=2 the pairs are
  // a=1, an empty one, fbclid=2, an empty one and b=2; without the third, the two empty pairs give
  // a=1&&&b=2. When nothing remains, or only an empty pair as after ?fbclid=1&, the question mark
  // goes as well. A fragment is put back behind whatever is left.
  const struct {
    // The query runs from the first ? to the #. In ?a=b?fbclid=1&fbclid=2 the first value is
    // therefore b?fbclid=1, which stays, and only the second pair goes. A semicolon does not
    // separate pairs, so a=1;fbclid=2 is one pair named a.
    std::string address;
    // Handing back an identical address is not the same as nullopt and fails the comparison:
    // ?a=1&&b=2 must give nullopt.
    std::optional<std::string> sent;  // nullopt: sent as it is
  } cases[] = {
      // The names, alone and among others, whose order and encoding stay.
      {"https://a.test/p?fbclid=1", "https://a.test/p"},
      {"https://a.test/p?a=1&fbclid=2&b=3", "https://a.test/p?a=1&b=3"},
      {"https://a.test/?gclid=x&msclkid=y&mc_eid=z&_hsenc=h&mkt_tok=t&dclid=d", "https://a.test/"},
      {"http://a.test/p?q=a+b%20c&utm_source=x&yclid=1", "http://a.test/p?q=a+b%20c&utm_source=x"},
      {"https://a.test/p?fbclid=1&a=2&gclid=3#frag", "https://a.test/p?a=2#frag"},
      {"https://a.test/p?fbclid=1#frag", "https://a.test/p#frag"},
      // A name repeated goes each time; empty pairs stay.
      {"https://a.test/?fbclid=1&a=1&fbclid=2", "https://a.test/?a=1"},
      {"https://a.test/?a=1&&fbclid=2&&b=2", "https://a.test/?a=1&&&b=2"},
      {"https://a.test/?a=1&&b=2", nullopt},
      {"https://a.test/?fbclid=1&", "https://a.test/"},
      // Only with a value, as Brave; exact case; compared as the server decodes it.
      {"https://a.test/?fbclid", nullopt},
      {"https://a.test/?fbclid=", nullopt},
      {"https://a.test/?FBCLID=1", nullopt},
      {"https://a.test/?fb%63lid=1&a=1", "https://a.test/?a=1"},
      {"https://a.test/?fbclidx=1&xfbclid=1", nullopt},
      // Nothing to strip: no query, an empty one, one only in the fragment, ';' separators.
      {"https://a.test/p", nullopt},
      {"https://a.test/p?", nullopt},
      {"https://a.test/p#x?fbclid=1", nullopt},
      {"https://a.test/p?a=1;fbclid=2", nullopt},
      // The host part does not confuse the query: user info, ports, IPv6, case of the scheme.
      {"https://u:p@a.test:8443/x?fbclid=1", "https://u:p@a.test:8443/x"},
      {"http://[::1]:8080/?gclid=1&k=v", "http://[::1]:8080/?k=v"},
      {"HTTPS://A.TEST?fbclid=1", "HTTPS://A.TEST"},
      {"https://a.test?a=b?fbclid=1&fbclid=2", "https://a.test?a=b?fbclid=1"},
      // Only web addresses.
      {"ftp://a.test/?fbclid=1", nullopt},
      {"data:text/html,?fbclid=1", nullopt},
      {"about:blank?fbclid=1", nullopt},
      {"not an address", nullopt},
      // mkt_tok is kept on an unsubscribe link, h_sid and h_slt under /email/.
      {"https://a.test/Unsubscribe?mkt_tok=1", nullopt},
      {"https://a.test/p?unsubscribe=1&mkt_tok=1", nullopt},
      {"https://a.test/emailWebview?mkt_tok=1", nullopt},
      {"https://a.test/p?mkt_tok=1", "https://a.test/p"},
      {"https://a.test/email/x?h_sid=1&h_slt=2", nullopt},
      {"https://a.test/x?h_sid=1&h_slt=2", "https://a.test/x"},
      // Names of one site's go only on that site and its subdomains.
      {"https://www.instagram.com/p?igshid=1&igsh=2", "https://www.instagram.com/p"},
      {"https://a.test/p?igshid=1", nullopt},
      {"https://notinstagram.com/p?igshid=1", nullopt},
      {"https://x.com/p?ref_src=1&ref_url=2", "https://x.com/p"},
      {"https://twitter.com/p?ref_src=1", "https://twitter.com/p"},
      {"https://youtu.be/v?si=1&t=3", "https://youtu.be/v?t=3"},
      {"https://m.YouTube.com/v?si=1", "https://m.YouTube.com/v"},
      {"https://a.test/v?si=1", nullopt},
      // A link protection service checks its own links: left alone.
      {"https://urldefense.com/v3/?fbclid=1", nullopt},
      {"https://www.urldefense.com/v3/?fbclid=1", "https://www.urldefense.com/v3/"},
  };
  for (const auto& c : cases) EXPECT_EQ(tk::WithoutTrackingParameters(c.address), c.sent) << c.address;
}

TEST(TrackingParameters, EveryNameOfTheListGoes) {
  // Each name is tried by itself behind k=1, so a name that is not removed is reported on its own,
  // and the & before it must go too. The address has neither an /email/ path nor a word about
  // unsubscribing, which is why mkt_tok, h_sid and h_slt go here as well. Names tied to one site,
  // such as igshid, would stay on a.test and do not belong in this list. A name added to the
  // function is not tested until it is added here too.
  for (const char* name : {"__hsfp",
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
                           "mkt_tok",
                           "h_sid",
                           "h_slt"})
    EXPECT_EQ(tk::WithoutTrackingParameters(std::string("https://a.test/?k=1&") + name + "=v"), "https://a.test/?k=1")
        << name;
}

}  // namespace
