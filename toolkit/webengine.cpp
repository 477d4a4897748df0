#include "toolkit/webengine.h"

#include "toolkit/gtk_support.h"
#include "toolkit/sandbox.h"

namespace tk {

void PrepareWebEngine() {
  StartSandboxProbe();
  if (gdk_display_get_default()) SharedWebContext();
}

WebKitWebContext* SharedWebContext() {
  static const RefPtr<WebKitWebContext> context = [] {
    RefPtr<WebKitWebContext> made = RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
    webkit_web_context_set_sandbox_enabled(made.get(), SandboxAvailable());
    return made;
  }();
  return context.get();
}

}  // namespace tk
