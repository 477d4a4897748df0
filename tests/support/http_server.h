// A web server on the loopback interface, inside the test process, for the pages a test loads.
#pragma once

#include <libsoup/soup.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

class HttpServer {
 public:
  // Plain http, or https with the certificate and key in the given PEM files.
  HttpServer();
  HttpServer(const std::string& certificate_file, const std::string& key_file);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // http(s)://127.0.0.1:<port><path>
  std::string Url(const std::string& path) const;

  using Headers = std::vector<std::pair<std::string, std::string>>;
  // Serves body (text/html) at path, with extra response headers.
  void Page(const std::string& path, const std::string& body, int status = 200, Headers headers = {});
  // A page whose response never comes: the request is held open until the server goes.
  void HeldPage(const std::string& path);
  // A page that is answered only after the given time (a slow server).
  void DelayedPage(const std::string& path, const std::string& body, guint delay_ms);

  // The paths requested so far, in order.
  const std::vector<std::string>& Requests() const { return requests_; }
  int RequestCount(const std::string& path) const;

 private:
  struct Response {
    int status;
    std::string body;
    bool held;
    Headers headers;
    guint delay_ms = 0;
  };
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self);

  void Listen(SoupServerListenOptions options);

  SoupServer* server_;
  std::string scheme_;
  int port_ = 0;
  std::map<std::string, Response> pages_;
  std::vector<std::string> requests_;
  std::vector<SoupServerMessage*> held_;
  std::vector<guint> timers_;  // answers of delayed pages still to come
};

}  // namespace testing_support
