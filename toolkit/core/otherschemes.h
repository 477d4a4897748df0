// Which addresses belong to other programs of the desktop (mailto:, tel: ...) rather than to the
// web view: such an address never replaces the page; the user is asked whether the program the
// desktop names for its scheme is to open it. Pure rules on the address's scheme.
#pragma once

#include <string>
#include <string_view>

namespace tk {

// The scheme of an absolute address, in lower case ("" where it has none).
std::string SchemeOfAddress(std::string_view address);

// Whether address is for another program: its scheme is not one the view loads (http, https,
// file, about, data, blob, javascript; ftp, ws and wss get the view's page saying it cannot show
// them) and either the desktop has a program for it or it is one that desktop programs handle
// (mail, telephony, chat, calendars...), of which the user is then told that none is installed.
bool IsForOtherProgram(std::string_view address, bool desktop_has_program);

}  // namespace tk
