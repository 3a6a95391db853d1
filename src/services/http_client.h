#pragma once

// A small HTTP(S) client over libcurl: GET of an absolute address, giving the
// status code and the whole body. Redirects are followed, TLS certificates
// and host names are verified, only http and https are spoken. Every call
// uses its own connection state, so one client (or several) may be used from
// any number of threads at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune {

// A request that got no complete reply. The message is readable and names
// the cause (for instance "Failed to connect to 127.0.0.1 port 9: Connection refused").
class HttpError : public std::runtime_error {
 public:
  enum class Kind {
    InvalidAddress,  // not an http or https address, or malformed
    Connection,      // name resolution, connection, TLS
    Timeout,         // the time limit ran out
    Cancelled,       // the progress callback or the stop token asked to stop
    TooLarge,        // the body exceeded the allowed size
    Transfer,        // any other failure while receiving
  };

  HttpError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Called while the body arrives: bytes received so far and the total when the
// server announced it. Return false to cancel the request (HttpError::Cancelled).
using HttpProgress =
    std::function<bool(std::uint64_t received, std::optional<std::uint64_t> total)>;

struct HttpRequestOptions {
  // Limit for the whole request, connection included; none means no limit.
  std::optional<std::chrono::milliseconds> timeout;
  // Largest body accepted; a larger one fails with HttpError::TooLarge.
  std::optional<std::uint64_t> maxBodyBytes;
  HttpProgress onProgress;
  // A stop requested here ends the request at once with HttpError::Cancelled,
  // also while the server sends nothing (a progress callback is only called
  // about once a second then).
  std::stop_token stop;
  // Extra request headers, name and value (for instance conditional requests:
  // "If-None-Match"). A name or value holding a line break or NUL is refused
  // with std::invalid_argument, so no value can add headers of its own.
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
  // The address that answered, after redirects.
  std::string effectiveUrl;
  // The final reply's headers by name in lower case, values without
  // surrounding blanks; a header that comes more than once keeps its last value.
  std::map<std::string, std::string> headers;

  // The header's value, or none. name must be in lower case.
  std::optional<std::string> header(const std::string& name) const {
    const auto found = headers.find(name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
  }

  std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

class HttpClient {
 public:
  HttpClient();

  // Sends GET to an absolute http or https address with the options' extra
  // headers (none by default) and returns the final reply, whatever its status. Throws HttpError
  // when no complete reply arrives.
  HttpResponse get(std::string_view url, const HttpRequestOptions& options = {}) const;
};

}  // namespace tavrune
