/*
 * Checks the HTML that the toolkit's error pages return as strings, calling the page functions
 * directly with no web view. The certificate page must put each TLS problem into words, and the
 * pages given an address must escape it.
 */
#include "toolkit/core/webpages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing::Not;

// Flags of zero expect the same words as a generic error, so the page gives a reason even when no
// problem is flagged.
TEST(ErrorPages, TheCertificatePageNamesEachProblem) {
  const struct {
    GTlsCertificateFlags flags;
    const char* named;
  } cases[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "unknown issuer"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "wrong host name"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not valid yet"},
      {G_TLS_CERTIFICATE_EXPIRED, "expired"},
      {G_TLS_CERTIFICATE_REVOKED, "revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "insecure algorithm"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "could not be checked"},
      {GTlsCertificateFlags(0), "could not be checked"},
  };
  for (const auto& c : cases) EXPECT_THAT(tk::CertificatePage("https://a.example/", c.flags), HasSubstr(c.named));
  // The flags are a bit mask: a certificate with two problems must have both named, not just the
  // first found.
  const std::string both =
      tk::CertificatePage("", GTlsCertificateFlags(G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY));
  EXPECT_THAT(both, HasSubstr("expired"));
  EXPECT_THAT(both, HasSubstr("wrong host name"));
}

TEST(ErrorPages, AddressesAreEscaped) {
  const std::string hostile = "https://a.example/\"><script>alert(1)</script>&'";
  for (const std::string& page : {tk::CrashPage(hostile), tk::StoppedPage(hostile), tk::MemoryPage(hostile),
                                  tk::CertificatePage(hostile, G_TLS_CERTIFICATE_EXPIRED)}) {
    EXPECT_THAT(page, Not(HasSubstr("<script>alert")));
    // Without this, a page that left the address out altogether would pass the check above.
    EXPECT_THAT(page, HasSubstr("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;&#39;"));
  }
}

}  // namespace
