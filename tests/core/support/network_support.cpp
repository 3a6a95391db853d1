/*
 * Provides the loopback endpoints that network tests connect to and builds payloads for them. The
 * server and the listener both let the system choose a port and keep it in port_, from which url()
 * builds its addresses, so a LoopbackServer's url() is of use only after start(). LoopbackServer
 * serves on a thread of its own, which stop() joins before the server object is destroyed.
 */
#include "support/network_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <random>
#include <stdexcept>

namespace tavrune::test {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::~LoopbackServer() {
  stop();
}

int LoopbackServer::start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("could not bind a loopback port");
  // The port is already bound here, so port_ is known before the thread begins;
  // listen_after_bind() then blocks that thread until the server is stopped.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // httplib's stop() acts only on a running server, so returning earlier could let a quick stop()
  // go unheeded and leave join() waiting.
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("server did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return port_;
}

void LoopbackServer::stop() {
  // False before start() and after an earlier stop(), which lets the destructor follow an explicit
  // stop().
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

namespace {

// Returns a socket that is bound but not yet listening, and passes ownership of the descriptor to
// the caller.
int boundLoopbackSocket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("could not open a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port; getsockname() below reads back which one it chose.
  address.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("could not bind a socket");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

SilentListener::SilentListener() {
  socket_ = boundLoopbackSocket(port_);
  if (::listen(socket_, 16) != 0) {
    ::close(socket_);
    throw std::runtime_error("could not listen");
  }
}

SilentListener::~SilentListener() {
  if (socket_ >= 0) ::close(socket_);
}

std::string SilentListener::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int unusedLoopbackPort() {
  int port = 0;
  ::close(boundLoopbackSocket(port));
  return port;
}

std::vector<std::uint8_t> makeZip(const ZipEntries& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(output, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("could not create a ZIP");
  // zip_close() gives up the archive's reference to the output source, so this extra one keeps the
  // finished bytes readable until zip_source_free().
  zip_source_keep(output);
  for (const auto& [name, content] : entries) {
    zip_int64_t index;
    if (!name.empty() && name.back() == '/') {
      index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The final 0 leaves ownership with entries: libzip does not copy the content and reads it
      // only in zip_close(), so entries must stay unchanged until then.
      zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
      index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
    }
    if (index < 0) {
      throw std::runtime_error("could not add " + name + ": " + zip_strerror(archive));
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("could not write a ZIP");
  zip_source_open(output);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[8192];
  zip_int64_t read;
  while ((read = zip_source_read(output, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  zip_source_close(output);
  zip_source_free(output);
  zip_error_fini(&error);
  return bytes;
}

std::string incompressibleBytes(std::size_t count) {
  // The standard fixes the output of mt19937 for a given seed, so the bytes are the same on every
  // platform.
  std::mt19937 generator(20260905);
  std::string bytes(count, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

}  // namespace tavrune::test
