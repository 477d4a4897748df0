// The web engine as the process's web views share it: one ephemeral WebKit context (one
// browsing session, stored nowhere), sandboxed where the system can run the sandbox.
#pragma once

#include <webkit2/webkit2.h>

namespace tk {

// Starts what the first page needs while the rest of the program starts: the sandbox check
// at once, WebKit's network process once the display is open (after gtk_init).
void PrepareWebEngine();

// The shared context, made on first use.
WebKitWebContext* SharedWebContext();

}  // namespace tk
