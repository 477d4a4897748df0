#include "toolkit/core/pagesecurity.h"

#include <glib.h>

#include "toolkit/core/address.h"

namespace tk {
namespace {

bool HasScheme(std::string_view address, std::string_view scheme) {
  return address.size() > scheme.size() && address[scheme.size()] == ':' &&
         g_ascii_strncasecmp(address.data(), scheme.data(), scheme.size()) == 0;
}

}  // namespace

PageSecurity SecurityOf(std::string_view address, bool verified) {
  // An https page whose connection did not verify is worth no more than http's.
  if (IsHttps(address)) return verified ? PageSecurity::Verified : PageSecurity::Unencrypted;
  if (HasScheme(address, "http")) return PageSecurity::Unencrypted;
  return PageSecurity::Local;
}

}  // namespace tk
