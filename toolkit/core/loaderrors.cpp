#include "toolkit/core/loaderrors.h"

#include <gio/gio.h>

namespace tk {
namespace {

// GIO's network errors: the connection under the load.
LoadErrorClass ClassOfIoError(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
      return LoadErrorClass::Refused;
    case G_IO_ERROR_TIMED_OUT:
      return LoadErrorClass::TimedOut;
    case G_IO_ERROR_CONNECTION_CLOSED:  // also a reset ("Connection reset by peer")
    case G_IO_ERROR_PARTIAL_INPUT:      // closed in the middle of the answer
    case G_IO_ERROR_NOT_CONNECTED:
      return LoadErrorClass::ResetOrClosed;
    case G_IO_ERROR_CANCELLED:
      return LoadErrorClass::Cancelled;
    default:
      return LoadErrorClass::Other;
  }
}

// WebKit's own domains (WebKitError.h gives the codes; 104 to 106 are its content blockers',
// which the public header does not name).
LoadErrorClass ClassOfPolicyError(int code) {
  switch (code) {
    case 100:  // a type the view cannot show (the layer downloads those instead)
    case 101:  // an address it cannot show: an unknown scheme, about: pages but blank
    case 103:  // a port browsers keep off
      return LoadErrorClass::CannotShow;
    case 102:  // a download, or a decision of the layer's, took the load over
      return LoadErrorClass::Cancelled;
    case 104:
    case 105:
    case 106:
      return LoadErrorClass::Blocked;
    default:
      return LoadErrorClass::Other;
  }
}

LoadErrorClass ClassOfNetworkError(int code) {
  switch (code) {
    case 301:  // unknown protocol
      return LoadErrorClass::CannotShow;
    case 302:
      return LoadErrorClass::Cancelled;
    case -1001:  // the engine's own timer gave up ("Request timed out"): an https-first upgrade's
      return LoadErrorClass::TimedOut;
    default:
      return LoadErrorClass::Other;
  }
}

}  // namespace

LoadErrorClass ClassOfLoadError(std::string_view domain, int code) {
  if (domain == "g-resolver-error-quark")
    return code == G_RESOLVER_ERROR_INTERNAL ? LoadErrorClass::Other : LoadErrorClass::NoSuchHost;
  if (domain == "g-io-error-quark") return ClassOfIoError(code);
  if (domain == "g-tls-error-quark")
    return code == G_TLS_ERROR_BAD_CERTIFICATE || code == G_TLS_ERROR_CERTIFICATE_REQUIRED ? LoadErrorClass::Certificate
                                                                                           : LoadErrorClass::Other;
  if (domain == "WebKitPolicyError") return ClassOfPolicyError(code);
  if (domain == "WebKitNetworkError") return ClassOfNetworkError(code);
  // WebKitGTK 2.50 refuses ftp: with its internal domain, code 0 ("FTP URLs are disabled").
  if (domain == "WebKitInternal") return code == 0 ? LoadErrorClass::CannotShow : LoadErrorClass::Other;
  if (domain == "soup-session-error-quark" && code == 2) return LoadErrorClass::TooManyRedirects;
  // The engine's load checker gives a redirect it will not follow (the 21st, or one to a scheme
  // other than http) no domain and code 0.
  if (domain.empty() && code == 0) return LoadErrorClass::TooManyRedirects;
  return LoadErrorClass::Other;
}

std::string_view NameOf(LoadErrorClass error_class) {
  static constexpr std::string_view kNames[] = {"NoSuchHost",       "Refused",     "TimedOut",  "ResetOrClosed",
                                                "TooManyRedirects", "Certificate", "Cancelled", "CannotShow",
                                                "Blocked",          "Other"};
  return kNames[static_cast<int>(error_class)];
}

}  // namespace tk
