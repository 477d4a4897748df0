// The web process extension: a module that WebKit loads into each web process of the program's
// context (webprocessextension.h in toolkit/web names the folder), where it sees every request a
// page makes before it leaves: documents and frames, typed or followed, each server redirect
// again, subresources, fetches and dedicated workers. Each GET or HEAD goes without its tracking
// parameters (trackingparams.h), and every request carries Sec-GPC: 1, the Global Privacy
// Control signal. Requests of service and shared workers and WebSocket handshakes pass no page,
// so no extension sees them (WebKitGTK 2.50; docs/privacy.md).
#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/core/exception.h"
#include "toolkit/core/trackingparams.h"

namespace tk {
namespace {

bool WithoutBody(const char* method) {
  const std::string_view name = method ? method : "";
  return name == "GET" || name == "HEAD";
}

gboolean SendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  Guarded([request] {
    // A form's POST target keeps its query: the server reads it with the body.
    if (WithoutBody(webkit_uri_request_get_http_method(request)))
      if (const std::optional<std::string> clean = WithoutTrackingParameters(webkit_uri_request_get_uri(request)))
        webkit_uri_request_set_uri(request, clean->c_str());
    // about:srcdoc and the like come without headers: they leave nothing to send.
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request))
      soup_message_headers_replace(headers, "Sec-GPC", "1");
  });
  return FALSE;  // the request goes on
}

void PageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(SendRequest), nullptr);
}

}  // namespace
}  // namespace tk

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant*) {
  tk::Guarded([extension] { g_signal_connect(extension, "page-created", G_CALLBACK(tk::PageCreated), nullptr); });
}
