// The pages the web view shows where a page could not be loaded, in the style of the
// certificate page (webpages.h): what happened in plain words, the address asked for with its
// host, what the user can try; Reload tries again. Everything they show of the address is
// escaped text: nothing a server sent, nor any address, is ever read as markup.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/core/loaderrors.h"

namespace tk {

// For a load of address that failed with an error of error_class (see loaderrors.h); detail is
// the engine's own message, shown as text where the class alone says little.
std::string LoadErrorPage(std::string_view address, LoadErrorClass error_class, std::string_view detail);

// For typed text that is not an address (words, with no search engine to send them to).
std::string NotAnAddressPage(std::string_view typed);

// Whether typed text (as given to the address field) is words rather than an address: no
// scheme, no path of its own, and white space inside.
bool IsWords(std::string_view typed);

}  // namespace tk
