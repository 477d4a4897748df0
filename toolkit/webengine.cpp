#include "toolkit/webengine.h"

#include "toolkit/downloads.h"
#include "toolkit/gtk_support.h"
#include "toolkit/sandbox.h"
#include "toolkit/startup.h"

namespace tk {
namespace {

// The sandbox check runs while GTK starts; WebKit's network process starts (with the context)
// while the forms are built.
[[maybe_unused]] const bool kStartsEarly =
    AddStartupStep(StartupPhase::BeforeDisplay, StartSandboxProbe) &&
    AddStartupStep(StartupPhase::DisplayOpen, [] { SharedWebContext(); });

}  // namespace

WebKitWebContext* SharedWebContext() {
  static const RefPtr<WebKitWebContext> context = [] {
    RefPtr<WebKitWebContext> made = RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
    webkit_web_context_set_sandbox_enabled(made.get(), SandboxAvailable());
    ManageDownloads(made.get());
    return made;
  }();
  return context.get();
}

}  // namespace tk
