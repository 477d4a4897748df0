#include "toolkit/web/webprocessextension.h"

#include <cstdio>
#include <string>

#include "toolkit/core/programfiles.h"

namespace tk {

void LoadWebProcessExtension(WebKitWebContext* context) {
  // WebKit loads every module of the folder, and binds the folder into its sandbox itself.
  const std::string& folder = WebExtensionsFolder();
  if (folder.empty()) {
    std::fprintf(stderr,
                 "The web process extension is missing (web-extensions/ beside the binary, or %s from it): "
                 "requests keep their tracking parameters and go without Global Privacy Control.\n",
                 TK_WEB_EXTENSIONS_FROM_BINARY);
    return;
  }
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
}

}  // namespace tk
