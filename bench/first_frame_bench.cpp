// Time from process start to the first frame on screen, for tavrune and for a
// bare Qt Quick window (same Qt, same platform: xcb on a private Xvfb, OpenGL
// on Mesa). Each start is one measurement; the report gives the median of the
// repetitions, and the end of the run prints both medians and their ratio.
//
// The first frame is read from Qt's own scene-graph timing log
// (qt.scenegraph.time.renderloop), so the programs carry no hook for it. Both
// run the basic render loop, where that log's first line is the first frame
// rendered and swapped.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int output = -1;  // read end of its standard error
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int extraFd = -1) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraFd);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  Child child;
  if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  child.output = pipeFds[0];
  return child;
}

void stop(Child& child) {
  if (child.pid > 0) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
  if (child.output >= 0) close(child.output);
  child = {};
}

// Reads the child's output until a line contains marker; false on timeout or end.
bool waitForLine(int fd, const std::string& marker, std::chrono::milliseconds timeout) {
  std::string buffer;
  const auto deadline = Clock::now() + timeout;
  char chunk[4096];
  while (Clock::now() < deadline) {
    pollfd descriptor{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(&descriptor, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(count));
    if (buffer.find(marker) != std::string::npos) return true;
  }
  return false;
}

struct Display {
  Child xvfb;
  std::string name;
};

Display& display() {
  static Display display;
  return display;
}

std::filesystem::path& documents() {
  static std::filesystem::path folder;
  return folder;
}

std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> all;
  return all;
}

std::vector<std::string> programEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.starts_with("DISPLAY=") || text.starts_with("QT_") || text.starts_with("QSG_") ||
        text.starts_with("AT_SPI_")) {
      continue;
    }
    env.push_back(text);
  }
  env.push_back("DISPLAY=" + display().name);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("QSG_RENDER_LOOP=basic");
  env.push_back("QT_LOGGING_RULES=qt.scenegraph.time.renderloop=true");
  env.push_back("TAVRUNE_DOCUMENTS_DIR=" + documents().string());
  return env;
}

// Seconds from spawning the program to its first frame; none on failure.
std::optional<double> firstFrame(const std::string& program) {
  const auto env = programEnvironment();
  const auto start = Clock::now();
  Child child = spawn({program}, env);
  if (child.pid <= 0) return std::nullopt;
  const bool shown = waitForLine(child.output, "frame rendered", std::chrono::seconds(20));
  const auto end = Clock::now();
  stop(child);
  if (!shown) return std::nullopt;
  return std::chrono::duration<double>(end - start).count();
}

void BM_FirstFrame(benchmark::State& state, const char* label, const char* program) {
  for (auto _ : state) {
    const auto seconds = firstFrame(program);
    if (!seconds) {
      state.SkipWithError("the program showed no frame");
      break;
    }
    state.SetIterationTime(*seconds);
    samples()[label].push_back(*seconds);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool startDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  Child xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                      "-nolisten", "tcp"},
                     {"PATH=/usr/bin:/bin"}, fds[1]);
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (xvfb.pid <= 0 || number.empty()) {
    stop(xvfb);
    return false;
  }
  display() = {xvfb, ":" + number};
  return true;
}

}  // namespace

BENCHMARK_CAPTURE(BM_FirstFrame, tavrune, "tavrune", TAVRUNE_APP)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, bare_quick_window, "bare", BARE_WINDOW_APP)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!startDisplay()) {
    std::fprintf(stderr, "first_frame_bench: cannot start Xvfb\n");
    return 1;
  }
  char folder[] = "/tmp/tavrune-first-frame-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  documents() = folder;
  // Warm the file cache (and create the key-value store) before measuring.
  firstFrame(TAVRUNE_APP);
  firstFrame(BARE_WINDOW_APP);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (!samples()["tavrune"].empty() && !samples()["bare"].empty()) {
    const double app = median(samples()["tavrune"]);
    const double bare = median(samples()["bare"]);
    std::printf("first frame, median: tavrune %.0f ms, bare Qt Quick window %.0f ms, ratio %.2f\n",
                app * 1000, bare * 1000, app / bare);
  }
  stop(display().xvfb);
  std::filesystem::remove_all(documents());
  return 0;
}
