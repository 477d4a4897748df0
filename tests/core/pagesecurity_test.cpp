// What the security indicator says for the page shown.
#include "toolkit/core/pagesecurity.h"

#include <gtest/gtest.h>

namespace {

using tk::PageSecurity;

// The scheme decides first, in either letter case: https is Verified only with the flag, http and
// unverified https are Unencrypted, and the other rows, the empty address included, are Local. The
// httpx row shows that merely beginning with http does not count.
TEST(PageSecurity, OnlyAVerifiedHttpsConnectionIsSecureAndOnlyTheNetworksPagesAreNot) {
  struct Row {
    const char* address;
    bool verified;
    PageSecurity expected;
  } const rows[] = {
      {"https://bank.example/", true, PageSecurity::Verified},
      {"HTTPS://bank.example/", true, PageSecurity::Verified},
      {"https://bank.example/", false, PageSecurity::Unencrypted},  // no TLS information
      {"http://bank.example/", false, PageSecurity::Unencrypted},
      {"HTTP://127.0.0.1:8080/", false, PageSecurity::Unencrypted},  // loopback is still plain http
      {"about:blank", false, PageSecurity::Local},
      {"file:///tmp/a.html", false, PageSecurity::Local},
      {"data:text/html,x", false, PageSecurity::Local},
      {"httpx://a.example/", false, PageSecurity::Local},
      {"", false, PageSecurity::Local},
  };
  // The flag is printed too, since two https rows share one address and differ only in it.
  for (const Row& row : rows)
    EXPECT_EQ(tk::SecurityOf(row.address, row.verified), row.expected) << row.address << " " << row.verified;
}

}  // namespace
