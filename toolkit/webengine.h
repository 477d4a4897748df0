// The web engine as the process's web views share it: one ephemeral WebKit context (one
// browsing session, stored nowhere), sandboxed where the system can run the sandbox. The
// module registers start-up steps so that what the first page needs starts with the program.
#pragma once

#include <webkit2/webkit2.h>

namespace tk {

// The shared context, made on first use, with its downloads put to the user (downloads.h).
WebKitWebContext* SharedWebContext();

}  // namespace tk
