/*
 * Sends real requests through HttpClient to a server on the loopback address and checks what comes
 * back: a response when the server replies, even with an error status, an HttpError of a certain
 * kind when the exchange fails, and std::invalid_argument for a malformed header. The fixture
 * registers its routes, starts the server and gives each test a fresh client. Tests about missing
 * replies use a silent listener or an unused port instead. Time limit, stop, progress callback and
 * body limit travel with each request in HttpRequestOptions.
 */
#include "services/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "support/network_support.h"

namespace tavrune {
namespace {

using test::LoopbackServer;

// Members are destroyed in reverse order: the client first, then the server, and last the two
// strings that the handlers read through this. Keep the strings declared above the server.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& server = loopback.server();
    server.Get("/bytes", [this](const httplib::Request&, httplib::Response& response) {
      // The string is 13 bytes long: the 12 written out and the literal's closing NUL. A body cut
      // at its first NUL would hold just "PK".
      response.set_content(binary, "application/octet-stream");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    server.Get("/old", [](const httplib::Request&, httplib::Response& response) {
      // The target has no host, so the client has to resolve it against the address it asked for.
      response.set_redirect("/bytes");
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file:///etc/hostname");
    });
    server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Echo", request.get_header_value("X-Question"));
      response.set_header("ETag", "\"v7\"");
      response.set_content("echo", "text/plain");
    });
    server.Get("/hop", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "first");
      response.set_redirect("/echo");
    });
    server.Get("/large", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(large, "application/octet-stream");
    });
    // Comes last, so that no request can arrive while routes are still being added.
    loopback.start();
  }

  // Bytes that a text-based client would mangle: NULs and high bytes.
  std::string binary = std::string("PK\0\x03\x04\xff\xfe body", 13);
  // 1,048,576 bytes, far above the 1000-byte limit used below.
  std::string large = std::string(1 << 20, 'x');
  LoopbackServer loopback;
  HttpClient client;
};

TEST_F(HttpClientTest, ReturnsStatusAndWholeBinaryBody) {
  const auto response = client.get(loopback.url("/bytes"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(test::asText(response.body), binary);
}

// Extra headers reach the server on every hop; the reply's headers are the
// final reply's own, looked up by their lower-case name.
TEST_F(HttpClientTest, SendsExtraHeadersAndGivesTheFinalReplysHeaders) {
  HttpRequestOptions options;
  // The blanks before the value are not part of it under HTTP, so the echo is expected without
  // them.
  options.headers = {{"X-Question", "  why?"}};
  const auto response = client.get(loopback.url("/hop"), options);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.header("x-echo"), "why?");
  EXPECT_EQ(response.header("etag"), "\"v7\"");
  // The first hop's reply did set X-Hop; finding it here would mean that the headers of both
  // replies were merged.
  EXPECT_EQ(response.header("x-hop"), std::nullopt);

  // A line break in a value, even a lone LF, and a name that is empty or holds a colon are the
  // caller's error, hence invalid_argument and not HttpError.
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"X-Question", "a\r\nX-Injected: 1"},
                                                        {"X-Question", "a\nb"},
                                                        {"X-Bad:Name", "a"},
                                                        {"", "a"}}) {
    options.headers = {{name, value}};
    EXPECT_THROW(client.get(loopback.url("/echo"), options), std::invalid_argument) << name;
  }
}

TEST_F(HttpClientTest, ErrorStatusIsAReplyNotAFailure) {
  const auto response = client.get(loopback.url("/missing"));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.bodyText(), "not here");
}

TEST_F(HttpClientTest, FollowsRedirects) {
  const auto response = client.get(loopback.url("/old"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(test::asText(response.body), binary);
  EXPECT_EQ(response.effectiveUrl, loopback.url("/bytes"));
}

TEST_F(HttpClientTest, SpeaksOnlyHttpAndHttps) {
  try {
    client.get("file:///etc/hostname");
    // FAIL leaves the test by returning, not by throwing, so the catch below cannot swallow it.
    FAIL() << "a file address was fetched";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::InvalidAddress);
  }
  // A redirect may not lead to another protocol either.
  EXPECT_THROW(client.get(loopback.url("/to-file")), HttpError);
}

TEST_F(HttpClientTest, SilentServerRunsIntoTheTimeLimit) {
  test::SilentListener silent;
  HttpRequestOptions options;
  options.timeout = std::chrono::milliseconds(200);
  try {
    client.get(silent.url("/api/campaigns"), options);
    FAIL() << "a silent server gave a reply";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::Timeout);
    EXPECT_STRNE(error.what(), "");
  }
}

TEST_F(HttpClientTest, RefusedConnectionIsAReadableError) {
  try {
    client.get("http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/x");
    FAIL() << "nothing listens there";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::Connection);
    EXPECT_NE(std::string(error.what()).find("127.0.0.1"), std::string::npos) << error.what();
  }
}

TEST_F(HttpClientTest, ReportsProgressWithTheAnnouncedTotal) {
  std::uint64_t lastReceived = 0;
  std::optional<std::uint64_t> lastTotal;
  HttpRequestOptions options;
  options.onProgress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
    lastReceived = received;
    // A report without a total must not erase one that was announced earlier.
    if (total) lastTotal = total;
    return true;
  };
  const auto response = client.get(loopback.url("/large"), options);
  EXPECT_EQ(response.body.size(), large.size());
  EXPECT_EQ(lastReceived, large.size());
  EXPECT_EQ(lastTotal, large.size());
}

TEST_F(HttpClientTest, ProgressCallbackCancels) {
  HttpRequestOptions options;
  options.onProgress = [](std::uint64_t received, std::optional<std::uint64_t>) {
    // True lets the transfer go on. The first report of received bytes returns false, which must
    // end the request as Cancelled.
    return received == 0;
  };
  try {
    client.get(loopback.url("/large"), options);
    FAIL() << "the request was not cancelled";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::Cancelled);
  }
}

// A request to a server that never answers, with no time limit, ends when its
// stop is requested from another thread: before the request starts, and while
// it waits for a reply.
TEST_F(HttpClientTest, StopEndsARequestThatGetsNoReply) {
  test::SilentListener silent;
  for (const bool stopFirst : {true, false}) {
    SCOPED_TRACE(stopFirst ? "stopped before the request" : "stopped while waiting");
    std::stop_source stop;
    if (stopFirst) stop.request_stop();
    HttpRequestOptions options;
    options.stop = stop.get_token();
    // The async policy forces a real thread; a deferred task would make wait_for return deferred
    // instead of timeout or ready.
    auto request = std::async(std::launch::async, [&] {
      try {
        client.get(silent.url("/package.zip"), options);
      } catch (const HttpError& error) {
        return error.kind();
      }
      // Stands for a call that returned without an HttpError. Any value but Cancelled would do,
      // since it makes the final check fail.
      return HttpError::Kind::Transfer;
    });
    if (!stopFirst) {
      // Still waiting after 300 ms shows that the stop, not some earlier error, ends the request.
      EXPECT_EQ(request.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
      stop.request_stop();
    }
    ASSERT_EQ(request.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the stopped request went on";
    EXPECT_EQ(request.get(), HttpError::Kind::Cancelled);
  }
}

TEST_F(HttpClientTest, RefusesBodiesOverTheLimit) {
  HttpRequestOptions options;
  options.maxBodyBytes = 1000;
  try {
    client.get(loopback.url("/large"), options);
    FAIL() << "an oversized body was accepted";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::TooLarge);
  }
  // The limit is inclusive: a body of exactly that size is accepted.
  options.maxBodyBytes = large.size();
  EXPECT_EQ(client.get(loopback.url("/large"), options).body.size(), large.size());
}

TEST_F(HttpClientTest, ServesManyThreadsAtOnce) {
  std::atomic<int> good{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker) {
    workers.emplace_back([&] {
      HttpClient own;
      for (int request = 0; request < 5; ++request) {
        // Requests 0, 2 and 4 share the fixture's client across all threads, 1 and 3 use the
        // thread's own. Four workers with five requests each give the 20 expected below.
        const auto& which = request % 2 == 0 ? client : own;
        if (test::asText(which.get(loopback.url("/bytes")).body) == binary) ++good;
      }
    });
  }
  // The workers hold references to locals of this test, so they must end before those are read or
  // destroyed.
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(good.load(), 20);
}

}  // namespace
}  // namespace tavrune
