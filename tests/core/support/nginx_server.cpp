/*
 * Runs nginx as a child process for the life of an NginxServer. The constructor finds the program,
 * prepares the work folder and calls startOnce() up to five times; each try picks a port, writes
 * the configuration, forks, and polls until the port accepts or the child exits. pid_ carries the
 * state: above zero there is a child that stop() must still end and reap, and -1 means there is
 * none. requests() learns about traffic only from the access log, so it also works after stop().
 */
#include "support/nginx_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/network_support.h"
#include "support/test_support.h"

namespace tavrune::test {

namespace fs = std::filesystem;

namespace {

// The configuration: one process that keeps the user it was started as
// (no master process, so it never switches to another user when started as
// root), everything it writes inside the work folder, and the content types
// and cache rules a publisher sets for a published site.
std::string configText(const fs::path& work, const fs::path& root, int port,
                       std::optional<std::uint64_t> bytesPerSecond) {
  const std::string w = work.string();
  std::ostringstream out;
  // "daemon off" keeps nginx in the forked process, so the pid held by startOnce() is the server's
  // own. The log format must keep its four fields in this order, because requests() reads them
  // back by position.
  out << "daemon off;\n"
      << "master_process off;\n"
      << "worker_processes 1;\n"
      << "pid " << w << "/nginx.pid;\n"
      << "error_log " << w << "/error.log warn;\n"
      << "events { worker_connections 256; }\n"
      << "http {\n"
      << "  types { application/json json; application/zip zip; image/jpeg jpg jpeg;"
         " image/png png; image/webp webp; }\n"
      << "  default_type application/octet-stream;\n"
      << "  log_format requests '$request_method $uri $status $bytes_sent';\n"
      << "  access_log " << w << "/access.log requests;\n"
      << "  client_body_temp_path " << w << "/temp/body;\n"
      << "  proxy_temp_path " << w << "/temp/proxy;\n"
      << "  fastcgi_temp_path " << w << "/temp/fastcgi;\n"
      << "  uwsgi_temp_path " << w << "/temp/uwsgi;\n"
      << "  scgi_temp_path " << w << "/temp/scgi;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port << ";\n"
      << "    root " << root.string() << ";\n"
      << (bytesPerSecond ? "    limit_rate " + std::to_string(*bytesPerSecond) + ";\n" : "")
      << "    location = /api/campaigns { default_type application/json; }\n"
      << "    location /campaigns/ { expires max; }\n"
      << "  }\n"
      << "}\n";
  return out.str();
}

bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

std::optional<fs::path> NginxServer::program() {
  std::error_code error;
  // The overload with an error code makes a path that cannot be examined count as not found
  // instead of throwing.
  if (fs::exists("/usr/sbin/nginx", error)) return fs::path("/usr/sbin/nginx");
  if (const char* path = std::getenv("PATH")) {
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      const fs::path candidate = fs::path(folder) / "nginx";
      // An empty PATH item is skipped, since it would turn the candidate into a plain "nginx" in
      // the current folder.
      if (!folder.empty() && fs::exists(candidate, error)) return candidate;
    }
  }
  return std::nullopt;
}

NginxServer::NginxServer(const fs::path& root, const fs::path& workDir,
                         std::optional<std::uint64_t> bytesPerSecond)
    : workDir_(workDir) {
  const auto nginx = program();
  if (!nginx) throw std::runtime_error("nginx is not installed (scripts/setup installs it)");
  // nginx creates only the last folder of each temporary path, such as temp/body, so temp itself
  // has to exist first.
  fs::create_directories(workDir_ / "temp");
  // The port is free when picked but may be taken before nginx binds it: then
  // nginx stops at once and another port is tried.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // The root is made absolute because nginx resolves a relative one against its prefix, which is
    // the work folder here.
    if (startOnce(*nginx, fs::absolute(root), bytesPerSecond)) return;
  }
  // nginx may have ended before it wrote a log; the exception then goes out without that text.
  std::string log;
  try {
    log = readFile(workDir_ / "error.log");
  } catch (const std::exception&) {
  }
  throw std::runtime_error("nginx did not start: " + log);
}

bool NginxServer::startOnce(const fs::path& nginx, const fs::path& root,
                            std::optional<std::uint64_t> bytesPerSecond) {
  port_ = unusedLoopbackPort();
  const fs::path config = workDir_ / "nginx.conf";
  writeFile(config, configText(workDir_, root, port_, bytesPerSecond));
  const std::string programText = nginx.string();
  // "-e" sets the error log before the configuration is read, so mistakes in the configuration are
  // logged there too. argv points into these strings, so the vector must not change after argv is
  // filled.
  std::vector<std::string> arguments = {
      programText,     "-p", workDir_.string() + "/",          "-c",
      config.string(), "-e", (workDir_ / "error.log").string()};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string output = (workDir_ / "output.log").string();
  // Read before the fork so that the child can compare. If the test died before prctl() took
  // effect, no signal would come, but getppid() would already differ.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // nginx ends with the test even when the test dies, and keeps none of
    // the test's output streams open.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) _exit(127);
    // The flag closes these two descriptors at exec, while the copies made by dup2() do not
    // inherit it and stay open as the standard streams.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) _exit(127);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execv(programText.c_str(), argv.data());
    // Reached only when execv() fails. _exit() skips the exit handlers and buffered output that
    // the child copied from the test.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG the result is 0 while nginx runs. A match means that it has ended and been
    // reaped, so pid_ is cleared to keep stop() from signalling a pid that may be reused.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (accepts(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // nginx is still running but never accepted within ten seconds; it is ended here so that the
  // next try does not overwrite pid_ while a child is left behind.
  stop();
  return false;
}

NginxServer::~NginxServer() {
  stop();
}

void NginxServer::stop() {
  // This guard matters beyond saving work: kill() with -1 would signal every process the user may
  // signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string NginxServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<NginxServer::Request> NginxServer::requests(std::size_t atLeast) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Each pass reads the whole log again from the start, so a line that was incomplete last time is
  // picked up later. After the deadline the list may be shorter than atLeast, so callers must
  // check its size.
  for (;;) {
    std::vector<Request> logged;
    std::string text;
    try {
      text = readFile(workDir_ / "access.log");
    } catch (const std::exception&) {
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      Request request;
      // A line "GET /a.json 200 512" gives the status 200 and 512 bytes sent; a line without four
      // readable fields is skipped.
      if (fields >> request.method >> request.uri >> request.status >> request.bytesSent) {
        logged.push_back(std::move(request));
      }
    }
    if (logged.size() >= atLeast || std::chrono::steady_clock::now() >= deadline) return logged;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace tavrune::test
