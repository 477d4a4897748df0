#include "toolkit/core/address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "toolkit/core/text.h"

namespace {

TEST(WebAddress, TypedTextBecomesTheAddressABrowserWouldLoad) {
  using std::nullopt;
  const struct {
    std::u16string typed;
    std::optional<std::string> address;
  } cases[] = {
      // Nothing to load.
      {u"", nullopt},
      {u"   ", nullopt},
      {u"\t\r\n ", nullopt},
      {u"\u3000", nullopt},
      // With a scheme: as it is, trimmed.
      {u"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
      {u"  https://a.example/x?y#z  ", "https://a.example/x?y#z"},
      {u"about:blank", "about:blank"},
      {u"data:text/html,<p>hi</p>", "data:text/html,<p>hi</p>"},
      {u"file:///etc/hosts", "file:///etc/hosts"},
      {u"mailto:a@b.example", "mailto:a@b.example"},
      {u"HTTP://A.EXAMPLE/", "HTTP://A.EXAMPLE/"},
      // A typed script never runs in the page shown.
      {u"javascript:alert(1)", nullopt},
      {u" JavaScript:alert(1)", nullopt},
      // Absolute paths are files.
      {u"/tmp/a b.html", "file:///tmp/a%20b.html"},
      {u"/", "file:///"},
      // Names over http, which the view tries over https first (httpsfirst.h).
      {u"example.com", "http://example.com"},
      {u"example.com/a?b", "http://example.com/a?b"},
      {u"intranet", "http://intranet"},
      {u"user@example.com:8443/p", "http://user@example.com:8443/p"},
      {u"example.com:99999", "http://example.com:99999"},
      {u"bücher.example", "http://bücher.example"},
      // Local hosts and IP literals over http; host:port is not a scheme.
      {u"localhost", "http://localhost"},
      {u"localhost:8080/x", "http://localhost:8080/x"},
      {u"LocalHost:8080", "http://LocalHost:8080"},
      {u"app.localhost:3000", "http://app.localhost:3000"},
      {u"127.0.0.1:8080", "http://127.0.0.1:8080"},
      {u"10.1.2.3", "http://10.1.2.3"},
      {u"[::1]:8080", "http://[::1]:8080"},
      {u"[::1]", "http://[::1]"},
      // Control characters cannot cut the address short.
      {u"exa\tmple.com\n", "http://example.com"},
      {std::u16string(u"a\0b", 3), "http://a%00b"},
      {u"a\x01"
       u"b",
       "http://a%01b"},
  };
  for (const auto& c : cases) EXPECT_EQ(tk::WebAddressOf(c.typed), c.address) << tk::ToUtf8(c.typed);
}

}  // namespace
