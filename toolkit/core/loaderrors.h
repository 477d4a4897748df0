// What kind of failure a failed load was, from the error the engine reports: the class a page
// explaining it is chosen by, and a fallback (https to http, say) decides by. Pure: the error's
// domain comes as its quark's string, so that neither GLib's nor WebKit's headers are needed.
#pragma once

#include <string_view>

namespace tk {

enum class LoadErrorClass {
  NoSuchHost,        // the name did not resolve
  Refused,           // nothing listens at the address
  TimedOut,          // the server did not answer the connection in time
  ResetOrClosed,     // the connection broke off before a whole answer came
  TooManyRedirects,  // a redirect the engine will not follow: a loop, or more than 20
  Certificate,       // the server's certificate did not verify
  Cancelled,         // stopped by the user, a newer load, or a download taking it over
  CannotShow,        // a scheme or kind of address the view cannot show
  Blocked,           // a content filter or a policy of the engine's stopped it
  Other,
};

// The class of the error of a failed load: domain is the string of the GError's domain quark
// ("g-io-error-quark", "WebKitNetworkError", ...), code its code.
LoadErrorClass ClassOfLoadError(std::string_view domain, int code);

// The class's name as written above ("NoSuchHost"), for logs and tests.
std::string_view NameOf(LoadErrorClass error_class);

}  // namespace tk
