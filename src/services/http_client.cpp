/*
 * Fetches an http or https address with libcurl and gives back status, headers, body and final
 * address, or throws HttpError. HttpClient::get checks the address and headers, sets up an easy
 * handle and lets performTransfer drive it until it ends or a stop is requested. Meanwhile libcurl
 * calls receiveHeader, receiveBody and reportProgress, which share one Transfer: they fill the
 * response through it and record there why they broke off. Afterwards get reads those flags before
 * the libcurl code, since the code alone does not tell an oversized body from other write errors.
 */
#include "services/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>

namespace tavrune {

namespace {

// With 10 redirects followed, the next one fails with CURLE_TOO_MANY_REDIRECTS, which kindOf
// reports as Connection.
constexpr long kMaxRedirects = 10;

// libcurl must be initialised once per process before any handle exists; the
// first client to be made does it.
void initialiseCurlOnce() {
  static std::once_flag once;
  // When the function throws, the flag stays unset, so the next call tries the initialisation
  // again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw HttpError(HttpError::Kind::Connection, "The network library could not be initialised");
    }
  });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct MultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

// How long one wait for the connection may last before the transfer is
// driven again (libcurl shortens it to its own timers).
constexpr int kPollMilliseconds = 1000;

// The context handed to the libcurl callbacks. It owns nothing: options and response must outlive
// the transfer, which holds because both belong to the running get call.
struct Transfer {
  const HttpRequestOptions* options = nullptr;
  HttpResponse* response = nullptr;
  bool tooLarge = false;
  bool cancelled = false;
};

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t bytes = size * count;
  auto& body = transfer->response->body;
  const auto& limit = transfer->options->maxBodyBytes;
  // A body of exactly the limit passes: with a limit of 100 and 60 bytes held, a piece of 40 is
  // taken and one of 41 is refused whole. This check also covers replies that announce no length.
  if (limit && body.size() + bytes > *limit) {
    transfer->tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  body.insert(body.end(), data, data + bytes);
  return bytes;
}

// Gives a view into the caller's text, empty when there is nothing but blanks and line breaks.
std::string_view trimmedHeaderText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Receives the reply's header lines one at a time. A status line starts the
// headers of a new reply (after a redirect or an interim reply), so only the
// final reply's headers are kept.
std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  auto& headers = transfer->response->headers;
  if (line.starts_with("HTTP/")) {
    headers.clear();
    return bytes;
  }
  // Only the first colon separates, so "Date: 10:20" gives the name "date" and the value "10:20".
  // A line without a colon, such as the blank one that ends the headers, is skipped but still
  // counted as taken, because any other return value makes libcurl abort.
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  std::string name(trimmedHeaderText(line.substr(0, colon)));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Names are stored in lower case, so look-ups must use it; a repeated header replaces the
  // earlier value.
  headers[std::move(name)] = std::string(trimmedHeaderText(line.substr(colon + 1)));
  return bytes;
}

bool isSafeHeaderText(std::string_view text) {
  // A line break inside a name or value would begin another header line, and a zero byte would cut
  // the C string short. The explicit length 3 keeps the zero byte in the searched set.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Installed only when onProgress is set, so it calls it unchecked. libcurl gives a total of 0
// while the size is unknown, which is passed on as none; a false answer from onProgress cancels
// the transfer.
int reportProgress(void* context, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(context);
  std::optional<std::uint64_t> known;
  if (total > 0) known = static_cast<std::uint64_t>(total);
  if (!transfer->options->onProgress(static_cast<std::uint64_t>(received), known)) {
    transfer->cancelled = true;
    return 1;
  }
  return 0;
}

HttpError::Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      // A redirect to a scheme other than http or https also ends here.
      return HttpError::Kind::InvalidAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpError::Kind::Connection;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Kind::Timeout;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpError::Kind::Cancelled;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::Kind::TooLarge;
    default:
      return HttpError::Kind::Transfer;
  }
}

// curl_easy_setopt is variadic and reads its argument as the type the option expects, so callers
// must pass exactly that type: 1L rather than 1, curl_off_t for sizes.
template <class Value>
void setOption(CURL* handle, CURLoption option, Value value) {
  if (curl_easy_setopt(handle, option, value) != CURLE_OK) {
    throw HttpError(HttpError::Kind::Transfer, "The network library refused a request setting");
  }
}

// Runs the transfer of handle to its end and gives libcurl's result. The
// transfer is driven through a multi handle of its own so that a stop
// requested from another thread wakes the wait on the connection at once:
// the transfer then ends as cancelled (stopped set), whatever the server does.
CURLcode performTransfer(CURL* handle, const std::stop_token& stop, bool& stopped) {
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) {
    throw HttpError(HttpError::Kind::Transfer, "Could not start a network request");
  }
  CURLcode result = CURLE_OK;
  CURLMcode failure = CURLM_OK;
  {
    // Destroyed before the multi handle: it waits for a wake-up under way.
    const std::stop_callback wake(stop, [raw = multi.get()] { curl_multi_wakeup(raw); });
    while (true) {
      // Tested before each drive, so a stop requested beforehand ends the call without any network
      // traffic.
      if (stop.stop_requested()) {
        stopped = true;
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      int running = 0;
      failure = curl_multi_perform(multi.get(), &running);
      if (failure != CURLM_OK) break;
      // No running transfer means this one has ended. curl_multi_perform reports only on the multi
      // handle itself, so the transfer's own result has to be read from the message queue.
      if (running == 0) {
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
          if (message->msg == CURLMSG_DONE) result = message->data.result;
        }
        break;
      }
      // A wake-up that comes between the stop test and this wait is not lost: libcurl remembers it
      // and the poll returns at once.
      failure = curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
      if (failure != CURLM_OK) break;
    }
  }
  // Detached on every path out of the loop, before the failure is thrown, so the caller can clean
  // up the easy handle on its own.
  curl_multi_remove_handle(multi.get(), handle);
  if (failure != CURLM_OK) {
    throw HttpError(HttpError::Kind::Transfer,
                    std::string("The network library failed: ") + curl_multi_strerror(failure));
  }
  return result;
}

}  // namespace

HttpClient::HttpClient() {
  initialiseCurlOnce();
}

HttpResponse HttpClient::get(std::string_view url, const HttpRequestOptions& options) const {
  initialiseCurlOnce();
  const std::string address(url);
  if (!(address.starts_with("http://") || address.starts_with("https://"))) {
    throw HttpError(HttpError::Kind::InvalidAddress, "Not an http or https address: " + address);
  }

  std::unique_ptr<curl_slist, HeaderListDeleter> headerList;
  for (const auto& [name, value] : options.headers) {
    if (name.empty() || name.find(':') != std::string::npos || !isSafeHeaderText(name) ||
        !isSafeHeaderText(value)) {
      throw std::invalid_argument("Refused request header \"" + name + "\"");
    }
    const std::string line = name + ": " + value;
    // Copies the line and returns the head of the list. On failure it returns null and leaves the
    // old list with headerList, which frees it.
    curl_slist* extended = curl_slist_append(headerList.get(), line.c_str());
    if (extended == nullptr) {
      throw HttpError(HttpError::Kind::Transfer, "Could not start a network request");
    }
    // From the second header on, extended is the very list headerList already owns; reset without
    // release would free it while keeping the pointer.
    headerList.release();
    headerList.reset(extended);
  }

  // Declared after headerList and so cleaned up before it, as libcurl keeps only a pointer to the
  // list.
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) throw HttpError(HttpError::Kind::Transfer, "Could not start a network request");
  CURL* curl = handle.get();

  HttpResponse response;
  Transfer transfer{&options, &response};
  char errorText[CURL_ERROR_SIZE] = {};

  setOption(curl, CURLOPT_URL, address.c_str());
  setOption(curl, CURLOPT_HTTPGET, 1L);
  setOption(curl, CURLOPT_ERRORBUFFER, errorText);
  // No signals: timeouts must work on worker threads.
  setOption(curl, CURLOPT_NOSIGNAL, 1L);
  setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  setOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  setOption(curl, CURLOPT_FOLLOWLOCATION, 1L);
  setOption(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  setOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // With 2, the certificate must also name the host that was asked for.
  setOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  setOption(curl, CURLOPT_WRITEFUNCTION, &receiveBody);
  setOption(curl, CURLOPT_WRITEDATA, &transfer);
  setOption(curl, CURLOPT_HEADERFUNCTION, &receiveHeader);
  setOption(curl, CURLOPT_HEADERDATA, &transfer);
  if (headerList) setOption(curl, CURLOPT_HTTPHEADER, headerList.get());
  if (options.timeout) {
    const auto limit = options.timeout->count();
    // libcurl takes 0 as no timeout, so a limit of zero or less becomes 1 ms. The time covers the
    // whole transfer, redirects included.
    setOption(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit > 0 ? limit : 1));
  }
  if (options.maxBodyBytes) {
    // Refuses at once a reply whose announced length is already too large.
    setOption(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*options.maxBodyBytes));
  }
  if (options.onProgress) {
    // libcurl calls no progress function while this option has its default of 1.
    setOption(curl, CURLOPT_NOPROGRESS, 0L);
    setOption(curl, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    setOption(curl, CURLOPT_XFERINFODATA, &transfer);
  }

  bool stopped = false;
  const CURLcode code = performTransfer(curl, options.stop, stopped);
  if (code != CURLE_OK) {
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      throw HttpError(HttpError::Kind::TooLarge,
                      "The reply from " + address + " is larger than the allowed " +
                          std::to_string(options.maxBodyBytes.value_or(0)) + " bytes");
    }
    if (transfer.cancelled || stopped) {
      throw HttpError(HttpError::Kind::Cancelled, "The request to " + address + " was cancelled");
    }
    // errorText starts zeroed, so an empty one means libcurl left no detail and the general text
    // for the code is used.
    std::string message = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    throw HttpError(kindOf(code), message);
  }

  // Replies such as 404 arrive here too and are returned normally, so callers must check the
  // status.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  char* effective = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    // Copied because the text belongs to the handle and goes away with it.
    response.effectiveUrl = effective;
  }
  return response;
}

}  // namespace tavrune
