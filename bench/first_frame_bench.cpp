// Start-up of the window, measured from outside on a private Xvfb (xcb, OpenGL
// on Mesa), against a bare Qt Quick window on the same Qt:
//
//  - first frame: from spawning the program to its first frame on screen, for
//    tavrune (library, nothing to resume), for the bare window and for a bare
//    Qt Quick Controls window with one line of text (what any window of this
//    style that shows text pays: fonts, the controls' plugins, text shaders);
//  - resumed game: with a game of the shipped campaign in progress, from
//    tavrune's first frame to the frame that shows the resumed game;
//  - resident memory (VmRSS) of each program when its first frame is shown,
//    and of tavrune once the resumed game is on screen.
//
// Each start is one measurement. The first frames are taken in rounds: each
// round starts every program once, one after the other, so that drift of a
// shared machine during the run falls on all of them alike. The end of the
// run prints the medians side by side, and the median of each round's ratio
// to the bare Controls window.
//
// The programs carry no hook for any of this. The first frame is read from
// Qt's own scene-graph timing log (qt.scenegraph.time.renderloop): both run
// the basic render loop, where that log's first line is the first frame
// rendered and swapped. The resumed game is seen the way a person sees it: the
// bench reads the window's top bar from the X server, over and over, until it
// shows exactly what it shows once the game has settled (a reference taken
// before measuring from a start left to settle); the library's top bar looks
// nothing like the game's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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

// Reads what the child wrote so far without waiting; false once it closed.
bool drain(int fd, std::string& buffer) {
  char chunk[4096];
  for (;;) {
    pollfd descriptor{fd, POLLIN, 0};
    if (poll(&descriptor, 1, 0) <= 0) return true;
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(count));
  }
}

// Waits up to timeout for the child's output to grow; false once it closed.
bool waitForOutput(int fd, std::string& buffer, std::chrono::milliseconds timeout) {
  pollfd descriptor{fd, POLLIN, 0};
  if (poll(&descriptor, 1, static_cast<int>(timeout.count())) < 0) return true;
  return drain(fd, buffer);
}

// Resident memory of a process in MiB, from /proc; 0 when it cannot be read.
double residentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0;
}

struct Display {
  Child xvfb;
  std::string name;
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
};

Display& display() {
  static Display display;
  return display;
}

// The one viewable top-level window on the private display (only the program
// under measurement draws there); 0 while there is none.
struct Window {
  xcb_window_t id = 0;
  std::uint16_t width = 0;
};

Window programWindow() {
  xcb_connection_t* x = display().connection;
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(x, xcb_query_tree(x, display().root), nullptr), &std::free);
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, children[i]), nullptr), &std::free);
    if (geometry && geometry->width >= 200 && geometry->height >= 200) {
      return {children[i], geometry->width};
    }
  }
  return {};
}

// The game's top bar is this tall; the strip read from the window covers it.
constexpr std::uint16_t kTopBarRows = 60;

// The pixels of the window's top bar as the X server has them; empty when the
// window is gone or not yet mapped.
std::string topBar(const Window& window) {
  if (window.id == 0) return {};
  xcb_connection_t* x = display().connection;
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(x,
                          xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0, window.width,
                                        kTopBarRows, ~0u),
                          nullptr),
      &std::free);
  if (!image) return {};
  return std::string(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                     static_cast<std::size_t>(xcb_get_image_data_length(image.get())));
}

// Whether two reads of the top bar show the same thing. Text is drawn from a
// glyph atlas whose layout depends on the order glyphs were first needed, so
// two starts can differ in a few edge pixels of a glyph; a different screen
// differs in thousands. Same: at most 1 pixel in 500 differs visibly.
bool sameTopBar(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const int delta =
          static_cast<unsigned char>(a[i + channel]) - static_cast<unsigned char>(b[i + channel]);
      if (delta > 48 || delta < -48) {
        ++differing;
        break;
      }
    }
  }
  return differing * 500 <= a.size() / 4;
}

std::filesystem::path& emptyDocuments() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path& resumedDocuments() {
  static std::filesystem::path folder;
  return folder;
}

// The settled game's top bar, read once before measuring.
std::string& gameTopBar() {
  static std::string pixels;
  return pixels;
}

std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> all;
  return all;
}

std::vector<std::string> programEnvironment(const std::filesystem::path& documents) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.starts_with("DISPLAY=") || text.starts_with("QT_") || text.starts_with("QSG_") ||
        text.starts_with("AT_SPI_") || text.starts_with("TAVRUNE_DOCUMENTS_DIR=")) {
      continue;
    }
    env.push_back(text);
  }
  env.push_back("DISPLAY=" + display().name);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("QSG_RENDER_LOOP=basic");
  env.push_back("QT_LOGGING_RULES=qt.scenegraph.time.renderloop=true");
  env.push_back("TAVRUNE_DOCUMENTS_DIR=" + documents.string());
  return env;
}

struct StartUp {
  double firstFrame = 0;     // seconds from spawn
  double firstFrameMiB = 0;  // resident memory then
  double shown = 0;          // seconds from spawn to the awaited top bar
  double shownMiB = 0;       // resident memory then
  std::string finalTopBar;   // the top bar when the start ended
};

// Starts program on documents and follows it until its first frame and, when
// awaited is not empty, until its top bar shows awaited. With settle set, it
// instead waits until the top bar stays the same for a while and returns it.
std::optional<StartUp> startUp(const std::string& program, const std::filesystem::path& documents,
                               const std::string& awaited, bool settle = false,
                               const char* argument = nullptr) {
  using namespace std::chrono_literals;
  const auto env = programEnvironment(documents);
  const auto start = Clock::now();
  std::vector<std::string> args{program};
  if (argument != nullptr) args.emplace_back(argument);
  Child child = spawn(args, env);
  if (child.pid <= 0) return std::nullopt;
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  const auto deadline = start + 20s;

  StartUp result;
  std::string output;
  bool framed = false;
  bool done = false;
  Window window;
  std::string last;
  auto lastChange = Clock::now();
  while (!done && Clock::now() < deadline) {
    // Read the log first, so a frame is never seen on screen before its line.
    const bool open =
        framed ? drain(child.output, output) : waitForOutput(child.output, output, 1ms);
    if (!framed && output.find("frame rendered") != std::string::npos) {
      framed = true;
      result.firstFrame = seconds();
      result.firstFrameMiB = residentMiB(child.pid);
      if (awaited.empty() && !settle) done = true;
    }
    if (!open) break;
    if (!framed || done) continue;
    // Every 2 ms: reading the window costs the X server, which shares the
    // machine with the program under measurement.
    std::this_thread::sleep_for(2ms);
    if (window.id == 0) window = programWindow();
    const std::string bar = topBar(window);
    if (bar.empty()) {
      window = {};
      continue;
    }
    if (settle) {
      if (!sameTopBar(bar, last)) {
        last = bar;
        lastChange = Clock::now();
      } else if (Clock::now() - start > 4s && Clock::now() - lastChange > 1500ms) {
        result.finalTopBar = bar;
        done = true;
      }
      std::this_thread::sleep_for(20ms);
    } else if (sameTopBar(bar, awaited)) {
      result.shown = seconds();
      result.shownMiB = residentMiB(child.pid);
      result.finalTopBar = bar;
      done = true;
    }
  }
  stop(child);
  if (!done) return std::nullopt;
  return result;
}

// The programs whose first frames are compared, started one after another in
// each round (tavrune, the baseline build when there is one, the bare Controls
// window, the bare window), so that a machine that speeds up or slows down
// during the run weighs on all of them alike.
struct Contender {
  const char* label;
  std::string program;
  const char* argument;
};

std::vector<Contender>& contenders() {
  static std::vector<Contender> all;
  return all;
}

void BM_FirstFrameRound(benchmark::State& state) {
  for (auto _ : state) {
    std::map<std::string, double> round;
    for (const Contender& contender : contenders()) {
      const auto run = startUp(contender.program, emptyDocuments(), {}, false, contender.argument);
      if (!run) {
        state.SkipWithError((std::string(contender.label) + " showed no frame").c_str());
        return;
      }
      round[contender.label] = run->firstFrame;
      samples()[contender.label].push_back(run->firstFrame);
      samples()[std::string(contender.label) + " MiB"].push_back(run->firstFrameMiB);
      state.counters[std::string(contender.label) + "_ms"] = run->firstFrame * 1000;
      state.counters[std::string(contender.label) + "_MiB"] = run->firstFrameMiB;
    }
    // Each round's own ratios: the two starts of a pair ran side by side.
    for (const char* label : {"tavrune", "baseline"}) {
      if (round.contains(label) && round.contains("controls")) {
        samples()[std::string("ratio ") + label].push_back(round[label] / round["controls"]);
      }
    }
    state.SetIterationTime(round["tavrune"]);
  }
}

// From tavrune's first frame to the frame showing the resumed game.
void BM_ResumedGame(benchmark::State& state) {
  for (auto _ : state) {
    const auto run = startUp(TAVRUNE_APP, resumedDocuments(), gameTopBar());
    if (!run) {
      state.SkipWithError("the resumed game did not appear");
      break;
    }
    state.SetIterationTime(run->shown - run->firstFrame);
    samples()["resumed"].push_back(run->shown - run->firstFrame);
    samples()["resumed first frame"].push_back(run->firstFrame);
    samples()["resumed first frame MiB"].push_back(run->firstFrameMiB);
    samples()["resumed game MiB"].push_back(run->shownMiB);
    state.counters["first_frame_ms"] = run->firstFrame * 1000;
    state.counters["rss_first_frame_MiB"] = run->firstFrameMiB;
    state.counters["rss_game_MiB"] = run->shownMiB;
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
  // -noreset: no server reset between two programs, which a program that
  // connects at that moment would see as a missing display.
  Child xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                      "-nolisten", "tcp", "-noreset"},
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
  display() = {xvfb, ":" + number, nullptr, 0};
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display().name.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    stop(display().xvfb);
    return false;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  display().connection = connection;
  display().root = screens.data->root;
  return true;
}

}  // namespace

BENCHMARK(BM_FirstFrameRound)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResumedGame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A game of the shipped campaign in progress, made by the terminal player: the
// default hero a few turns into The Sunken Vault, saved as the last session.
static bool prepareResumedGame(const std::filesystem::path& documents) {
  auto env = programEnvironment(documents);
  Child child = spawn({TAVRUNE_CLI, "play", "--campaign", "sunken_vault", "--character",
                       "Tamsin Harrow", "--choose", "descend", "--choose", "follow_colonnade"},
                      env);
  if (child.pid <= 0) return false;
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static std::filesystem::path makeFolder() {
  char folder[] = "/tmp/tavrune-first-frame-XXXXXX";
  return mkdtemp(folder) ? std::filesystem::path(folder) : std::filesystem::path();
}

static void report(const char* what, const std::string& label, double scale, const char* unit) {
  if (samples()[label].empty()) return;
  std::printf("  %-44s %8.1f %s\n", what, median(samples()[label]) * scale, unit);
}

// Another build of tavrune to measure beside this one (an earlier version,
// copied beside this build's program so that it finds the same bundle), named
// by TAVRUNE_BASELINE_APP; none when unset.
static const char* baselineApp() {
  const char* program = std::getenv("TAVRUNE_BASELINE_APP");
  return program != nullptr && *program != '\0' ? program : nullptr;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  contenders().push_back({"tavrune", TAVRUNE_APP, nullptr});
  if (baselineApp() != nullptr) contenders().push_back({"baseline", baselineApp(), nullptr});
  contenders().push_back({"controls", BARE_WINDOW_APP, "--controls"});
  contenders().push_back({"bare", BARE_WINDOW_APP, nullptr});
  if (!startDisplay()) {
    std::fprintf(stderr, "first_frame_bench: cannot start Xvfb\n");
    return 1;
  }
  emptyDocuments() = makeFolder();
  resumedDocuments() = makeFolder();
  if (emptyDocuments().empty() || resumedDocuments().empty()) return 1;
  if (!prepareResumedGame(resumedDocuments())) {
    std::fprintf(stderr, "first_frame_bench: the terminal player could not start a game\n");
    return 1;
  }
  // Warm the file cache (and create the key-value stores) before measuring,
  // and read the settled game's top bar.
  startUp(TAVRUNE_APP, emptyDocuments(), {});
  if (baselineApp() != nullptr) startUp(baselineApp(), emptyDocuments(), {});
  startUp(BARE_WINDOW_APP, emptyDocuments(), {});
  startUp(BARE_WINDOW_APP, emptyDocuments(), {}, false, "--controls");
  const auto library = startUp(TAVRUNE_APP, emptyDocuments(), {}, true);
  const auto game = startUp(TAVRUNE_APP, resumedDocuments(), {}, true);
  if (!library || !game || sameTopBar(game->finalTopBar, library->finalTopBar)) {
    std::fprintf(stderr, "first_frame_bench: the resumed game's top bar cannot be told apart\n");
    return 1;
  }
  gameTopBar() = game->finalTopBar;

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("medians:\n");
  report("first frame, tavrune (library)", "tavrune", 1000, "ms");
  report("first frame, bare Qt Quick window", "bare", 1000, "ms");
  if (!samples()["tavrune"].empty() && !samples()["bare"].empty()) {
    std::printf("  %-44s %8.2f\n", "ratio tavrune / bare",
                median(samples()["tavrune"]) / median(samples()["bare"]));
  }
  report("first frame, bare Qt Quick Controls window", "controls", 1000, "ms");
  if (!samples()["tavrune"].empty() && !samples()["controls"].empty()) {
    std::printf("  %-44s %8.2f\n", "ratio tavrune / bare controls",
                median(samples()["tavrune"]) / median(samples()["controls"]));
  }
  if (!samples()["ratio tavrune"].empty()) {
    std::printf("  %-44s %8.2f\n", "median of the rounds' ratios (tavrune)",
                median(samples()["ratio tavrune"]));
  }
  if (!samples()["baseline"].empty() && !samples()["controls"].empty()) {
    report("first frame, baseline tavrune (library)", "baseline", 1000, "ms");
    std::printf("  %-44s %8.2f\n", "ratio baseline / bare controls",
                median(samples()["baseline"]) / median(samples()["controls"]));
    std::printf("  %-44s %8.2f\n", "median of the rounds' ratios (baseline)",
                median(samples()["ratio baseline"]));
  }
  report("first frame, tavrune (game to resume)", "resumed first frame", 1000, "ms");
  report("resumed game on screen after first frame", "resumed", 1000, "ms");
  report("RSS at first frame, bare Qt Quick window", "bare MiB", 1, "MiB");
  report("RSS at first frame, bare controls window", "controls MiB", 1, "MiB");
  report("RSS at first frame, tavrune (library)", "tavrune MiB", 1, "MiB");
  report("RSS at first frame, baseline tavrune (library)", "baseline MiB", 1, "MiB");
  report("RSS at first frame, tavrune (game to resume)", "resumed first frame MiB", 1, "MiB");
  report("RSS with the resumed game on screen", "resumed game MiB", 1, "MiB");

  xcb_disconnect(display().connection);
  stop(display().xvfb);
  std::filesystem::remove_all(emptyDocuments());
  std::filesystem::remove_all(resumedDocuments());
  return 0;
}
