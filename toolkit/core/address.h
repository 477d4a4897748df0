// What a browser's address field makes of typed text: the address to load, or nothing; and
// what an address says of itself. Pure rules on text; the web view applies them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk {

// The address Navigate loads for the text it is given, or nothing:
// - White space around the text is ignored; tabs and line breaks inside are dropped and other
//   control characters percent-encoded. Empty text loads nothing and raises nothing.
// - Text with a scheme loads as it is ("https://a.example/", "about:blank", "data:,x"), except
//   "javascript:", which loads nothing: a script typed or pasted into the address field must not
//   run in the page shown (pasting one is a known way to trick users).
// - An absolute file path loads as that file ("/tmp/a b.html" -> "file:///tmp/a%20b.html").
// - Anything else is a web address without a scheme, given http: the web view tries a name
//   ("example.com/a?b") over https first and falls back to http where the site has no https
//   (httpsfirst.h); "localhost", "*.localhost", IP literals ("127.0.0.1:8080", "[::1]:8080") and
//   ports of their own stay on http. "localhost:8080" is host and port, not the scheme "localhost".
// The result goes to the web engine only; what it cannot load it shows as an error page.
std::optional<std::string> WebAddressOf(std::u16string_view typed);

// Whether address is an https one (its scheme, in any case): its server has a certificate.
bool IsHttps(std::string_view address);

}  // namespace tk
