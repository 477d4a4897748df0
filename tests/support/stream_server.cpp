/*
 * Serves canned responses at a chosen pace. One thread accepts connections and gives each a thread
 * of its own, which reads the request, copies the response for its path and sends it piece by
 * piece. The table of responses and the request records are shared with the test's thread and used
 * under lock_. Socket waits go through Ready, which gives up once stopping_ is set, and this is
 * what lets the destructor join the threads.
 */
#include "support/stream_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {

// Waits for the socket to be ready; false if the server stops first.
bool Ready(int socket, short events, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd watched{socket, events, 0};
    // The 50 ms limit is how soon a stop is noticed. A connection that was closed or failed counts
    // as ready too, and the recv or send that follows reports it.
    const int ready = poll(&watched, 1, 50);
    if (ready > 0) return true;
  }
  return false;
}

}  // namespace

StreamServer::StreamServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at 0, so the system picks a free one and getsockname reads it back.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the listener at once.
  acceptor_ = std::thread([this] { Accept(); });
}

StreamServer::~StreamServer() {
  stopping_ = true;
  // The acceptor is joined first because it adds to threads_; after that the list can be walked
  // without the lock.
  acceptor_.join();
  for (std::thread& thread : threads_) thread.join();
  close(listener_);
}

std::string StreamServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void StreamServer::Serve(const std::string& path, Response response) {
  std::lock_guard<std::mutex> guard(lock_);
  responses_[path] = std::move(response);
}

std::vector<StreamServer::Request> StreamServer::Requests() const {
  // Returns a copy, as the connection threads go on changing the records.
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

void StreamServer::Accept() {
  while (Ready(listener_, POLLIN, stopping_)) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back({});
    // The thread gets an index, not a reference, because the vector may move its entries as it
    // grows. The record exists before its path is known, so a reader can meet one with an empty
    // path.
    const std::size_t index = requests_.size() - 1;
    threads_.emplace_back([this, connection, index] {
      Answer(connection, index);
      close(connection);
    });
  }
}

void StreamServer::Answer(int connection, std::size_t index) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (!Ready(connection, POLLIN, stopping_)) return;
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  // In "GET /file HTTP/1.1" the path starts at 4 and the next space is at 9, which gives "/file".
  const std::size_t path_start = request.find(' ') + 1;
  const std::string path = request.substr(path_start, request.find(' ', path_start) - path_start);
  Response response;
  bool found;
  {
    // The response is copied out so that the lock is not held through a slow transfer.
    std::lock_guard<std::mutex> guard(lock_);
    requests_[index].path = path;
    const auto served = responses_.find(path);
    found = served != responses_.end();
    if (found) response = served->second;
  }
  const std::string head = found ? "HTTP/1.1 200 OK\r\n" + response.headers +
                                       "Content-Length: " + std::to_string(response.body.size()) +
                                       "\r\nConnection: close\r\n\r\n"
                                 : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // A body of 409600 bytes with cut_after at 102400 still announces 409600 but sends 102400; the
  // default, npos, sends it whole.
  const std::size_t end = std::min(response.body.size(), response.cut_after);
  const std::string out = head + response.body.substr(0, end);
  std::size_t written = 0;
  bool left = false;
  while (written < out.size()) {
    // The head goes out as a piece of its own, so the pieces and pauses apply to the body alone.
    const std::size_t piece_end = written < head.size() ? head.size() : std::min(out.size(), written + response.piece);
    while (written < piece_end) {
      if (!Ready(connection, POLLOUT, stopping_)) return;
      // MSG_NOSIGNAL makes a departed client an error instead of a SIGPIPE that would end the test
      // process. MSG_DONTWAIT brings a full buffer back to Ready, where a stop is noticed.
      const ssize_t put = send(connection, out.data() + written, piece_end - written, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (put <= 0) {
        left = true;
        break;
      }
      written += static_cast<std::size_t>(put);
      std::lock_guard<std::mutex> guard(lock_);
      requests_[index].sent = written > head.size() ? written - head.size() : 0;
    }
    if (left) break;
    if (written > head.size() && response.pause_ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(response.pause_ms));
  }
  if (!left && end == response.body.size()) {
    // Wait for the client to close, so that one that gives up at the end is seen too.
    shutdown(connection, SHUT_WR);
  }
  // Both flags are set under one lock, so whoever sees ended also sees the final client_left.
  std::lock_guard<std::mutex> guard(lock_);
  requests_[index].client_left = left;
  requests_[index].ended = true;
}

}  // namespace testing_support
