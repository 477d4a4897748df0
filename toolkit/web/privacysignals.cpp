#include "toolkit/web/privacysignals.h"

#include "toolkit/core/glib_ptr.h"

namespace tk {

TK_DEFINE_GPTR_DELETER(WebKitUserScript, webkit_user_script_unref);

namespace {

// On the prototype, as the engines that have it define it: a getter, enumerable and configurable.
constexpr char kGlobalPrivacyControl[] =
    "Object.defineProperty(Navigator.prototype, 'globalPrivacyControl', "
    "{get() { return true; }, enumerable: true, configurable: true});";

}  // namespace

void AddPrivacySignals(WebKitUserContentManager* content) {
  const GPtr<WebKitUserScript> script(
      webkit_user_script_new(kGlobalPrivacyControl, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace tk
