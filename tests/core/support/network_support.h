#pragma once

// Helpers for tests that talk to real servers on the loopback address: an
// HTTP server on 127.0.0.1 with a free port, a listening socket that never
// answers, and ZIP packages built in memory.

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tavrune::test {

// A cpp-httplib server on 127.0.0.1, on a port the system picks. Register
// handlers on server() before start(); the destructor stops it.
class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return *server_; }
  // Binds, starts serving on a background thread and returns the port.
  int start();
  void stop();
  int port() const { return port_; }
  // "http://127.0.0.1:{port}" followed by path.
  std::string url(std::string_view path = "") const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// A socket that listens on 127.0.0.1 but never accepts: connections are made
// by the system and then nothing is ever answered.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path = "") const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 on which nothing listens (just released by the system).
int unusedLoopbackPort();

// A ZIP file holding the entries in the given order; a name ending with "/"
// becomes a folder entry. Names are stored exactly as given.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;
std::vector<std::uint8_t> makeZip(const ZipEntries& entries);

// Bytes that do not compress (a fixed pseudo-random sequence), to give a
// package a size that takes a while to send.
std::string incompressibleBytes(std::size_t count);

inline std::string asText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tavrune::test
