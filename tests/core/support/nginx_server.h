#pragma once

// A real nginx (Debian's) serving a folder on the loopback address, the way a
// publisher serves a published site: started by the test on a free port with
// a configuration it writes into a work folder of its own (pid file, logs and
// temporary files there too, so no privileges are needed), stopped by the
// destructor. The access log records each request as
// "METHOD URI STATUS BYTES_SENT".

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::test {

class NginxServer {
 public:
  // One request as the access log recorded it.
  struct Request {
    std::string method;
    std::string uri;
    int status = 0;
    std::uint64_t bytesSent = 0;  // status line, headers and body
  };

  // Serves root; throws std::runtime_error (with nginx's error log) when
  // nginx is missing or does not start. bytesPerSecond, when given, caps the
  // speed at which each reply is sent (nginx's limit_rate), to model a link
  // slower than the loopback address.
  NginxServer(const std::filesystem::path& root, const std::filesystem::path& workDir,
              std::optional<std::uint64_t> bytesPerSecond = std::nullopt);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}" followed by path.
  std::string url(std::string_view path = "") const;

  // The requests logged so far, oldest first. nginx logs a request once it
  // has sent the reply, so this waits (up to two seconds) until at least
  // atLeast requests are there.
  std::vector<Request> requests(std::size_t atLeast = 0) const;

  // Stops nginx and waits for it. Does nothing when it is not running.
  void stop();

  // The nginx program (/usr/sbin/nginx, else one on PATH), or none.
  static std::optional<std::filesystem::path> program();

 private:
  bool startOnce(const std::filesystem::path& nginx, const std::filesystem::path& root,
                 std::optional<std::uint64_t> bytesPerSecond);

  std::filesystem::path workDir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tavrune::test
