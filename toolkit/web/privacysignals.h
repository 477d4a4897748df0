// Global Privacy Control: the user's request to every site not to sell or share their data,
// binding on sites under some laws. Pages read it as navigator.globalPrivacyControl, true in
// every frame from before the page's own scripts run (a user script, here); servers get it as
// the header Sec-GPC: 1 on every request a page makes (the web process extension,
// webprocessextension.h). Workers see no property: WebKitGTK 2.50 runs no user script there.
#pragma once

#include <webkit2/webkit2.h>

namespace tk {

// Puts the property into every page and frame of the views that use content.
void AddPrivacySignals(WebKitUserContentManager* content);

}  // namespace tk
