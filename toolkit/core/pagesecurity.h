// Whether the page shown came over a verified encrypted connection: what the web browser's
// security indicator shows, and what a fallback to http (or a warning about a form) goes by.
// Pure: the view reports the address shown and whether its TLS connection verified.
#pragma once

#include <string_view>

namespace tk {

enum class PageSecurity {
  Local,        // nothing came over the network: the layer's own pages, markup, about:, data:, file:
  Unencrypted,  // over plain http: anyone on the way can read and change it
  Verified,     // over https, with a certificate that verified
};

// The security of a page from the web at address; verified: its TLS connection had a
// certificate that verified (the view's TLS information, with no errors).
PageSecurity SecurityOf(std::string_view address, bool verified);

}  // namespace tk
