// What the view shows in place of a page the loading machine could not show (loading.h's
// stand-ins): the page saying why, and the address it is shown at.
#pragma once

#include <string>

#include "toolkit/core/loading.h"

namespace tk {

// The page explaining why the original is not shown (webpages.h, errorpages.h).
std::string StandInHtml(const loading::StandIn& stand_in);

// The address the stand-in is shown at: its original's, where that is an address, and none for
// words typed, which are no address. Empty where there is none.
std::string StandInAddress(const loading::StandIn& stand_in);

}  // namespace tk
