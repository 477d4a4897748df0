#include "support/http_server.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

HttpServer::HttpServer() : server_(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr))), scheme_("http") {
  Listen(SOUP_SERVER_LISTEN_IPV4_ONLY);
}

HttpServer::HttpServer(const std::string& certificate_file, const std::string& key_file) : scheme_("https") {
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_files(certificate_file.c_str(), key_file.c_str(), &error);
  if (!certificate) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot read the certificate: " + message);
  }
  server_ = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate, nullptr));
  g_object_unref(certificate);
  Listen(SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS));
}

// A null path registers Handle for the whole server, and port 0 asks the system for a free port,
// so test processes running side by side do not collide.
void HttpServer::Listen(SoupServerListenOptions options) {
  soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server_, 0, options, &error)) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot listen on loopback: " + message);
  }
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

HttpServer::~HttpServer() {
  // Ids stay in timers_ after their timer has fired, so each is looked up first and only a pending
  // one is destroyed, which also drops the message reference it holds.
  for (const guint timer : timers_)
    if (GSource* source = g_main_context_find_source_by_id(nullptr, timer)) g_source_destroy(source);
  for (SoupServerMessage* message : held_) {
    soup_server_message_set_status(message, 503, nullptr);
    soup_server_message_unpause(message);
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

std::string HttpServer::Url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::Page(const std::string& path, const std::string& body, int status, Headers headers) {
  pages_[path] = Response{status, body, false, std::move(headers)};
}

void HttpServer::HeldPage(const std::string& path) { pages_[path] = Response{200, "", true, {}}; }

void HttpServer::DelayedPage(const std::string& path, const std::string& body, guint delay_ms) {
  pages_[path] = Response{200, body, false, {}, delay_ms};
}

int HttpServer::RequestCount(const std::string& path) const {
  return static_cast<int>(std::count(requests_.begin(), requests_.end(), path));
}

void HttpServer::Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
  auto* server = static_cast<HttpServer*>(self);
  // Recorded before the lookup, so RequestCount also counts requests that end in a 404 or are
  // held.
  server->requests_.push_back(path);
  const auto page = server->pages_.find(path);
  if (page == server->pages_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  if (page->second.held) {
    soup_server_message_pause(message);
    server->held_.push_back(message);
    return;
  }
  soup_server_message_set_status(message, static_cast<guint>(page->second.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : page->second.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The body is copied, since a later Page call for the same path may replace the table's string
  // while this response is still being sent.
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page->second.body.data(),
                                   page->second.body.size());
  if (page->second.delay_ms == 0) return;
  // The response is ready; it leaves when the timer lets it go. A message the server drops
  // before then (the client left) is kept alive by the timer's reference.
  soup_server_message_pause(message);
  struct Release {
    static gboolean Once(gpointer message) {
      soup_server_message_unpause(SOUP_SERVER_MESSAGE(message));
      return G_SOURCE_REMOVE;
    }
  };
  server->timers_.push_back(g_timeout_add_full(G_PRIORITY_DEFAULT, page->second.delay_ms, Release::Once,
                                               g_object_ref(message), g_object_unref));
}

}  // namespace testing_support
