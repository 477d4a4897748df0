// A web server on loopback, in threads of its own, for responses that take their time: bodies
// sent in pieces with pauses, or cut off before the announced end. It records, for each
// request, how much of the body went out and whether the client left before the end.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class StreamServer {
 public:
  struct Response {
    std::string headers;  // header lines, each ending in "\r\n"; Content-Length is added
    std::string body;
    std::size_t piece = 16 * 1024;              // the body goes out in pieces of this size
    int pause_ms = 0;                           // with this pause after each piece
    std::size_t cut_after = std::string::npos;  // the connection closes after this many bytes
  };
  struct Request {
    std::string path;
    std::size_t sent = 0;      // bytes of the body written
    bool client_left = false;  // the client closed the connection before the end
    bool ended = false;        // the response is over, one way or the other
  };

  StreamServer();
  ~StreamServer();
  StreamServer(const StreamServer&) = delete;
  StreamServer& operator=(const StreamServer&) = delete;

  // http://127.0.0.1:<port><path>
  std::string Url(const std::string& path) const;
  // Serves response at path (with its query, if any); anything else is 404.
  void Serve(const std::string& path, Response response);
  // The requests so far, in the order they came.
  std::vector<Request> Requests() const;

 private:
  void Accept();
  void Answer(int connection, std::size_t index);

  int listener_;
  int port_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::map<std::string, Response> responses_;
  std::vector<Request> requests_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace testing_support
