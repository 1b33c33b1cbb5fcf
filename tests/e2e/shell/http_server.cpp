/*
 * Listens on an IPv4 socket and turns each complete request head into one call of the handler and
 * one written response. The constructor binds, then starts the acceptor thread, which gives every
 * client a thread of its own running serve. The mutex guards the recorded requests and the list of
 * threads, but it is not held while the handler runs, so a handler may be called from several
 * threads at once. Waits for clients and input are polls of 50 ms that recheck the stopping flag,
 * which lets the destructor join every thread.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <sstream>
#include <system_error>

namespace kivo::e2e {

namespace {

// Clients act on the number, so a status without its own phrase still works with the generic word.
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

// The character goes through unsigned char because std::tolower is undefined for negative values.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Takes the head without its closing blank line. The request line is split at white space, so the
// path keeps its query and the protocol version is left unread.
HttpRequest parse(const std::string& head) {
  HttpRequest request;
  std::istringstream lines(head);
  std::string line;
  std::getline(lines, line);
  std::istringstream first(line);
  first >> request.method >> request.path;
  while (std::getline(lines, line)) {
    // getline cuts at the line feed only, leaving the carriage return of each header line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers[lower(line.substr(0, colon))] = value;
  }
  return request;
}

}  // namespace

HttpResponse html(std::string body, std::vector<std::pair<std::string, std::string>> headers) {
  HttpResponse response;
  response.body = std::move(body);
  response.headers = std::move(headers);
  return response;
}

HttpServer::HttpServer(std::function<HttpResponse(const HttpRequest&)> handler, std::string host,
                       int port)
    : handler_(std::move(handler)), host_(std::move(host)) {
  // Close-on-exec keeps programs started by the tests from inheriting the listener and holding the
  // port open.
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  // Allows binding a port whose earlier connections are still winding down, as when a server comes
  // back on a fixed port.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, host_.c_str(), &address.sin_addr);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t length = sizeof address;
  // getsockname writes the bound address back, which is how the port chosen by the system for 0
  // becomes known.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Saved first because close may overwrite errno. The socket is closed here since the
    // destructor does not run when a constructor throws.
    const int error = errno;
    close(listener_);
    throw std::system_error(error, std::generic_category(), "test HTTP server on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  // The order matters: only the acceptor adds connection threads, so once it has been joined the
  // list can be walked without the lock. The listener is closed last because the acceptor polls
  // it.
  stopping_ = true;
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  close(listener_);
}

std::string HttpServer::origin() const { return "http://" + host_ + ":" + std::to_string(port_); }

std::vector<HttpRequest> HttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t HttpServer::count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::ranges::count(requests_, path, &HttpRequest::path));
}

void HttpServer::accept_loop() {
  while (!stopping_) {
    pollfd wait{listener_, POLLIN, 0};
    if (poll(&wait, 1, 50) <= 0) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    // Finished threads stay in the list until the destructor joins them.
    connections_.emplace_back([this, client] { serve(client); });
  }
}

void HttpServer::serve(int client) {
  std::string head;
  char buffer[4096];
  // An idle connection opened ahead of time must not hold the server when the test ends.
  while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
    pollfd wait{client, POLLIN, 0};
    if (poll(&wait, 1, 50) <= 0) continue;
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    // The client closed or failed before completing its head, so nothing is recorded or answered.
    if (got <= 0) break;
    head.append(buffer, static_cast<std::size_t>(got));
    // A TLS handshake sent to this plain server is answered as a plain HTTP server would.
    if (head.front() == '\x16') {
      const std::string_view refusal = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
      send(client, refusal.data(), refusal.size(), MSG_NOSIGNAL);
      break;
    }
  }
  if (head.find("\r\n\r\n") != std::string::npos) {
    const HttpRequest request = parse(head.substr(0, head.find("\r\n\r\n")));
    {
      // Recorded before the handler runs, so a request is already counted by the time its answer
      // arrives. The lock ends with this block, so a handler may itself call requests() or
      // count().
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const HttpResponse response = handler_(request);
    // With no-store the browser does not answer later loads from its cache, so reloads reach the
    // server and are counted.
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      reason(response.status) + "\r\nContent-Type: " + response.content_type +
                      "\r\nContent-Length: " +
                      std::to_string(response.content_length.value_or(response.body.size())) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers)
      out.append(name).append(": ").append(value).append("\r\n");
    out += "\r\n" + response.body;
    // send may accept only part of the data. MSG_NOSIGNAL turns a client that has gone into an
    // error instead of a SIGPIPE that would end the test program.
    for (std::size_t sent = 0; sent < out.size();) {
      const ssize_t wrote = send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    while (response.keep_open && !stopping_) {
      pollfd wait{client, POLLIN, 0};
      // Further input is read and dropped; only a close or an error from the client ends the wait
      // early.
      if (poll(&wait, 1, 50) > 0 && recv(client, buffer, sizeof buffer, 0) <= 0) break;
    }
  }
  close(client);
}

}  // namespace kivo::e2e
