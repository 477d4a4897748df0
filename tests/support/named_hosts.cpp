/*
 * Lets a test load pages from made-up host names by playing both the web's proxy and its servers
 * on loopback. A plain http request reaches the proxy server directly; for https the client sends
 * CONNECT, and Tunnel splices that connection to the TLS server, whatever host was asked for. Both
 * servers share Handle, which logs the request and answers from one table keyed by address.
 * GoThrough must point a web context at the proxy before its loads, and the main loop must run for
 * anything to be answered.
 */
#include "support/named_hosts.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/web/webengine.h"

namespace testing_support {
namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

tk::RefPtr<GTlsCertificate> NamesCertificate() {
  const std::string folder = TEST_CERTIFICATES;
  GError* error = nullptr;
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files((folder + "/names.pem").c_str(), (folder + "/names.key").c_str(), &error);
  if (!certificate) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot read the certificate: " + message);
  }
  return tk::RefPtr<GTlsCertificate>::Adopt(certificate);
}

// Port 0 lets the system choose, and the port is read back from the only address listened on. IPv4
// is forced because ProxyUrl and Tunnel both dial 127.0.0.1.
int Listen(SoupServer* server, SoupServerListenOptions options) {
  GError* error = nullptr;
  if (!soup_server_listen_local(server, 0, SoupServerListenOptions(options | SOUP_SERVER_LISTEN_IPV4_ONLY), &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot listen on loopback: " + message);
  }
  GSList* uris = soup_server_get_uris(server);
  const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return port;
}

// A tunnel of the proxy: the connection a CONNECT came on, spliced to the TLS server.
struct TunnelEnds {
  // These references keep the client's connection and the cancellable alive while the connect to
  // the TLS server is under way.
  tk::RefPtr<GIOStream> client;
  tk::RefPtr<GCancellable> cancellable;
};

// Errors are dropped on purpose: a tunnel ends by cancellation or by one side closing, and neither
// is a test failure.
void Spliced(GObject*, GAsyncResult* result, gpointer) { g_io_stream_splice_finish(result, nullptr); }

// Runs on failure and cancellation too, so it takes ownership of the ends before looking at the
// result. It uses nothing of NamedHosts, so it may still run after that object is gone.
void Connected(GObject* socket_client, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<TunnelEnds> ends(static_cast<TunnelEnds*>(data));
  const auto server = tk::RefPtr<GSocketConnection>::Adopt(
      g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(socket_client), result, nullptr));
  if (!server) return;
  g_io_stream_splice_async(ends->client.get(), G_IO_STREAM(server.get()),
                           GIOStreamSpliceFlags(G_IO_STREAM_SPLICE_CLOSE_STREAM1 | G_IO_STREAM_SPLICE_CLOSE_STREAM2),
                           G_PRIORITY_DEFAULT, ends->cancellable.get(), Spliced, nullptr);
}

}  // namespace

const std::vector<std::string>& NamedHosts::CertifiedNames() {
  static const std::vector<std::string> names = {"a.test", "b.test", "c.test", "sb.scorecardresearch.com"};
  return names;
}

NamedHosts::NamedHosts()
    : proxy_(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr))),
      tls_(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", NamesCertificate().get(), nullptr))),
      tunnels_(g_cancellable_new()) {
  soup_server_add_handler(proxy_, nullptr, Handle, this, nullptr);
  soup_server_add_handler(tls_, nullptr, Handle, this, nullptr);
  proxy_port_ = Listen(proxy_, SoupServerListenOptions(0));
  tls_port_ = Listen(tls_, SOUP_SERVER_LISTEN_HTTPS);
}

// Cancelling comes first, so that connects and splices still in progress give up rather than hold
// on to connections of servers that are closing.
NamedHosts::~NamedHosts() {
  g_cancellable_cancel(tunnels_);
  for (SoupServer* server : {proxy_, tls_}) {
    soup_server_disconnect(server);
    g_object_unref(server);
  }
  g_object_unref(tunnels_);
}

std::string NamedHosts::ProxyUrl() const { return "http://127.0.0.1:" + std::to_string(proxy_port_); }

void NamedHosts::Page(const std::string& address, const std::string& body, Headers headers, const std::string& type) {
  pages_[address] = Response{200, body, type, std::move(headers)};
}

void NamedHosts::Redirect(const std::string& address, const std::string& to) {
  pages_[address] = Response{302, "", "text/html", {{"Location", to}}};
}

// Names are stored in lower case, so the lookup ignores case; a missing header and an empty one
// both give an empty string.
std::string NamedHosts::Request::Header(const std::string& name) const {
  const auto found = headers.find(Lower(name));
  return found == headers.end() ? "" : found->second;
}

std::vector<NamedHosts::Request> NamedHosts::RequestsTo(const std::string& prefix) const {
  std::vector<Request> found;
  std::ranges::copy_if(requests_, std::back_inserter(found),
                       [&](const Request& request) { return request.address.starts_with(prefix); });
  return found;
}

// Called once the 200 to the CONNECT has been written: the connection is taken from the server
// here, so nothing more could be answered through it. Connected frees the ends.
void NamedHosts::Tunnel(SoupServerMessage* message, gpointer self) {
  auto* hosts = static_cast<NamedHosts*>(self);
  auto* ends = new TunnelEnds{tk::RefPtr<GIOStream>::Adopt(soup_server_message_steal_connection(message)),
                              tk::RefPtr<GCancellable>(hosts->tunnels_)};
  const auto client = tk::RefPtr<GSocketClient>::Adopt(g_socket_client_new());
  g_socket_client_connect_to_host_async(client.get(), "127.0.0.1", static_cast<guint16>(hosts->tls_port_),
                                        hosts->tunnels_, Connected, ends);
}

void NamedHosts::Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
  auto* hosts = static_cast<NamedHosts*>(self);
  const std::string method = soup_server_message_get_method(message);
  if (method == "CONNECT") {
    GUri* target = soup_server_message_get_uri(message);
    // Logged as host and port only, for example "a.test:443", since what follows inside the tunnel
    // is encrypted and is logged by the TLS server's own call of Handle.
    hosts->requests_.push_back(
        {method, Lower(g_uri_get_host(target)) + ":" + std::to_string(g_uri_get_port(target)), {}});
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    g_signal_connect(message, "wrote-headers", G_CALLBACK(Tunnel), hosts);
    return;
  }
  GUri* uri = soup_server_message_get_uri(message);
  const std::string page = std::string(g_uri_get_scheme(uri)) + "://" + Lower(g_uri_get_host(uri)) + path;
  const char* query = g_uri_get_query(uri);
  Request request{method, page + (query ? std::string("?") + query : ""), {}};
  // A header sent twice keeps its last value, as the map holds one per name.
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(message),
      [](const char* name, const char* value, gpointer headers) {
        (*static_cast<std::map<std::string, std::string>*>(headers))[Lower(name)] = value;
      },
      &request.headers);
  // Logged before the lookup, so a test can also see requests for addresses it gave no page.
  hosts->requests_.push_back(std::move(request));
  const auto found = hosts->pages_.find(page);
  if (found == hosts->pages_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  const Response& response = found->second;
  soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  soup_server_message_set_response(message, response.type.c_str(), SOUP_MEMORY_COPY, response.body.data(),
                                   response.body.size());
}

void GoThrough(WebKitWebContext* context, const NamedHosts& hosts) {
  const tk::RefPtr<GTlsCertificate> certificate = NamesCertificate();
  // The exception is made for these names alone, so https to another host still fails on its
  // certificate.
  for (const std::string& name : NamedHosts::CertifiedNames())
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), name.c_str());
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(hosts.ProxyUrl().c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

// The session must end before the hosts it was given, or the shared context would go on using a
// proxy port that is closed.
ProxiedSession::ProxiedSession(const NamedHosts& hosts) { GoThrough(tk::SharedWebContext(), hosts); }

ProxiedSession::~ProxiedSession() {
  webkit_website_data_manager_set_network_proxy_settings(
      webkit_web_context_get_website_data_manager(tk::SharedWebContext()), WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
}

}  // namespace testing_support
