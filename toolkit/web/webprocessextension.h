// The web process extension (toolkit/webprocess): the module that WebKit loads into each web
// process of a context, where it takes the tracking parameters out of every request a page makes
// (trackingparams.h) and adds the Global Privacy Control header to it. It is the one file the
// program reads at run time besides its binary (programfiles.h says where it lies). Without it
// pages still load, with neither, and the program says so on its standard error.
#pragma once

#include <webkit2/webkit2.h>

namespace tk {

// Call before the context starts its first web process.
void LoadWebProcessExtension(WebKitWebContext* context);

}  // namespace tk
