/*
 * Starts programs for tests in three ways: runProcess() runs one to its end with files as its
 * standard streams, BackgroundProcess leaves one running with its output on a pipe, and
 * TerminalProcess gives one a pseudo-terminal. In each case a forked child redirects its streams
 * and calls execv(), leaving with 127 if that fails. The two classes keep bytes read too far in
 * buffered_ for the next read, and a pid_ above zero marks a child not yet waited for. A program
 * ended by a signal reports 128 plus its number, so SIGTERM (15) gives 143.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "support/test_support.h"

namespace tavrune::test {

ProcessResult runProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::string& input) {
  // With files instead of pipes neither side can block on a full buffer, so a plain wait is enough
  // however much the program prints.
  TempDir scratch;
  const auto inPath = scratch / "stdin";
  const auto outPath = scratch / "stdout";
  const auto errPath = scratch / "stderr";
  writeFile(inPath, input);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // These values override inherited ones; variables not named here are passed on unchanged.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string programText = program.string();
    argv.push_back(programText.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(programText.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // The output files are complete only once the program has ended, so the wait must come before
  // they are read.
  waitpid(child, &status, 0);
  ProcessResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

}  // namespace tavrune::test

namespace tavrune::test {

BackgroundProcess::BackgroundProcess(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> copies = arguments;
    std::string programText = program.string();
    std::vector<char*> argv = {programText.data()};
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(programText.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held a write end, readLine() would never see the end of the output, even
  // after the program had gone.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

BackgroundProcess::~BackgroundProcess() {
  stop();
  if (output_ >= 0) close(output_);
}

// Returns the next line without its newline. One read may bring several lines: after "a\nb\nc" the
// first two calls give "a" and "b", and "c" waits for more input or the end. At the end the
// remainder is returned, so an empty string can mean a blank line or no more output.
std::string BackgroundProcess::readLine() {
  for (;;) {
    if (const auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    char chunk[256];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got <= 0) return std::exchange(buffered_, std::string());
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

int BackgroundProcess::stop() {
  // A repeated call skips this block and returns the exit code stored by the first.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  return exitCode_;
}

}  // namespace tavrune::test

namespace tavrune::test {

TerminalProcess::TerminalProcess(
    const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::optional<std::string>>& environment, unsigned short columns) {
  int child = -1;
  winsize size{};
  size.ws_row = 40;
  size.ws_col = columns;
  if (openpty(&terminal_, &child, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  termios settings{};
  tcgetattr(child, &settings);
  // With echo off, what type() sends does not come back as output, so readUntil() does not match
  // the test's own input. It is set before the fork so that the program starts with it.
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(child, TCSANOW, &settings);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(terminal_);
    // Only a session leader without a controlling terminal can take one, so setsid() has to come
    // before TIOCSCTTY.
    setsid();
    ioctl(child, TIOCSCTTY, 0);
    dup2(child, STDIN_FILENO);
    dup2(child, STDOUT_FILENO);
    dup2(child, STDERR_FILENO);
    // The terminal may itself have been opened as descriptor 0, 1 or 2, in which case it must stay
    // open.
    if (child > STDERR_FILENO) close(child);
    for (const auto& [name, value] : environment) {
      // An entry without a value removes the variable, which the plain string map of runProcess()
      // cannot express.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::vector<std::string> copies = arguments;
    std::string programText = program.string();
    std::vector<char*> argv = {programText.data()};
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(programText.c_str(), argv.data());
    _exit(127);
  }
  // The child must hold the only open copies of this end, so that reading from terminal_ fails
  // once the program is gone.
  close(child);
}

TerminalProcess::~TerminalProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    wait();
  }
  if (terminal_ >= 0) close(terminal_);
}

// Returns everything up to and including text and keeps the rest. On a timeout or the end of the
// program it returns what has arrived, without the match, so callers must check. The timeout
// starts anew with each chunk, so a program that keeps printing can extend the wait.
std::string TerminalProcess::readUntil(std::string_view text, int timeoutSeconds) {
  for (;;) {
    if (const auto found = buffered_.find(text); found != std::string::npos) {
      std::string out = buffered_.substr(0, found + text.size());
      buffered_.erase(0, found + text.size());
      return out;
    }
    pollfd ready{terminal_, POLLIN, 0};
    if (poll(&ready, 1, timeoutSeconds * 1000) <= 0) break;
    char chunk[4096];
    const ssize_t got = read(terminal_, chunk, sizeof chunk);
    // The program closed the terminal (EIO): it has ended.
    if (got <= 0) break;
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
  return std::exchange(buffered_, std::string());
}

void TerminalProcess::type(std::string_view text) {
  while (!text.empty()) {
    // A write may take only part of the text, so the loop continues with what is left.
    const ssize_t written = write(terminal_, text.data(), text.size());
    if (written <= 0) throw std::runtime_error("cannot type on the terminal");
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TerminalProcess::resize(unsigned short columns) {
  winsize size{};
  size.ws_row = 40;
  size.ws_col = columns;
  // The kernel sends SIGWINCH to the terminal's foreground process group when the size changes.
  ioctl(terminal_, TIOCSWINSZ, &size);
}

int TerminalProcess::wait(std::string* rest) {
  // Read to the end, so that the program never blocks on a full terminal.
  std::string tail = readUntil(std::string(1, '\0'));
  if (rest != nullptr) *rest = std::move(tail);
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
  }
  return exitCode_;
}

}  // namespace tavrune::test
