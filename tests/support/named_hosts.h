// Web servers for any host names, inside the test process and with no root: a proxy on loopback
// that serves plain http requests by the address they name, and tunnels https ones to a TLS
// server that answers for every name with one certificate (certs/names.pem, whose names are the
// ones https works for). Made the shared context's proxy (ProxiedSession), it lets a page of a.test
// frame b.test, the way sites and their third parties do.
#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class NamedHosts {
 public:
  // The names certs/names.pem holds (https works for these alone).
  static const std::vector<std::string>& CertifiedNames();

  NamedHosts();
  ~NamedHosts();
  NamedHosts(const NamedHosts&) = delete;
  NamedHosts& operator=(const NamedHosts&) = delete;

  // http://127.0.0.1:<port>, the proxy's address.
  std::string ProxyUrl() const;

  using Headers = std::vector<std::pair<std::string, std::string>>;
  // Serves body at address (scheme://host/path, no query: any query is served the same).
  void Page(const std::string& address, const std::string& body, Headers headers = {},
            const std::string& type = "text/html; charset=utf-8");
  // Answers address with a redirect (302) to another.
  void Redirect(const std::string& address, const std::string& to);

  struct Request {
    std::string method;
    std::string address;  // scheme://host/path?query, as the server received it; host:port for a CONNECT
    std::map<std::string, std::string> headers;
    std::string Header(const std::string& name) const;
  };
  const std::vector<Request>& Requests() const { return requests_; }
  // The requests whose address starts with prefix.
  std::vector<Request> RequestsTo(const std::string& prefix) const;

 private:
  struct Response {
    int status;
    std::string body;
    std::string type;
    Headers headers;
  };
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);
  static void Tunnel(SoupServerMessage* message, gpointer self);

  SoupServer* proxy_;
  SoupServer* tls_;
  GCancellable* tunnels_;  // cancelled when the servers go
  int proxy_port_ = 0, tls_port_ = 0;
  std::map<std::string, Response> pages_;
  std::vector<Request> requests_;
};

// Puts context on hosts' proxy, and trusts hosts' certificate for every name it holds.
void GoThrough(WebKitWebContext* context, const NamedHosts& hosts);

// Puts the shared web context on hosts' proxy, trusting its certificate for every name it holds,
// for as long as it lives.
class ProxiedSession {
 public:
  explicit ProxiedSession(const NamedHosts& hosts);
  ~ProxiedSession();
  ProxiedSession(const ProxiedSession&) = delete;
  ProxiedSession& operator=(const ProxiedSession&) = delete;
};

}  // namespace testing_support
