// A small HTTP/1.1 server on a loopback address for the tests' remote pages: one thread per
// connection, every response closes its connection. Records every request it sees.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kivo::e2e {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Announced instead of the body's size: a larger one makes an answer cut off by the server.
  std::optional<std::size_t> content_length;
  // After the body the connection stays open, sending nothing more, until the client closes it
  // or the server stops: an answer that never ends.
  bool keep_open = false;
};

class HttpServer {
 public:
  // `host`: another loopback address (127.0.0.2, ...) makes another site than 127.0.0.1.
  // `port`: 0 takes a free one; another is a server that comes back where it was.
  explicit HttpServer(std::function<HttpResponse(const HttpRequest&)> handler,
                      std::string host = "127.0.0.1", int port = 0);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  std::string origin() const;  // "http://<host>:<port>"
  std::vector<HttpRequest> requests() const;
  // Requests whose path is `path` (the query included, when the request had one).
  std::size_t count(const std::string& path) const;

 private:
  void accept_loop();
  void serve(int client);

  std::function<HttpResponse(const HttpRequest&)> handler_;
  std::string host_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A page with the given body, sending the given extra headers.
HttpResponse html(std::string body, std::vector<std::pair<std::string, std::string>> headers = {});

}  // namespace kivo::e2e
