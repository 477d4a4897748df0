// Text as the layer keeps it: UTF-16, like the strings its callers use.
// GTK and WebKit take UTF-8, so text is converted only where it crosses into them.
#pragma once

#include <string>
#include <string_view>

namespace tk {

using UString = std::u16string;

// Unpaired surrogates become U+FFFD, so whatever a caller holds reaches GTK as valid UTF-8.
std::string ToUtf8(std::u16string_view text);

// Invalid sequences become U+FFFD.
UString FromUtf8(std::string_view text);

}  // namespace tk
