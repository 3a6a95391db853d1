#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune::test {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with arguments (no shell), with extra environment variables
// and the given text on standard input; waits for it and captures its output.
ProcessResult runProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {},
                         const std::string& input = "");

}  // namespace tavrune::test

namespace tavrune::test {

// A program left running in the background, its standard output readable
// line by line; stopped with SIGTERM (then waited for) when destroyed.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::filesystem::path& program,
                    const std::vector<std::string>& arguments);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The next line of its output (without the line break); "" at the end.
  std::string readLine();
  // Sends SIGTERM and returns the exit code.
  int stop();

 private:
  int pid_ = -1;
  int output_ = -1;
  std::string buffered_;
  int exitCode_ = -1;
};

}  // namespace tavrune::test

namespace tavrune::test {

// A program on a pseudo-terminal of a fixed size, as a player in a terminal
// window runs it. What is typed is not echoed, so the output is the
// program's alone. Ended with SIGTERM (then waited for) when destroyed.
class TerminalProcess {
 public:
  // environment: variables to set, or to unset when given no value.
  TerminalProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::optional<std::string>>& environment,
                  unsigned short columns);
  ~TerminalProcess();
  TerminalProcess(const TerminalProcess&) = delete;
  TerminalProcess& operator=(const TerminalProcess&) = delete;

  // The output from the end of the last read up to and including the first
  // `text` in it; everything up to the end when the program ends first, or
  // nothing is written for `timeout` seconds.
  std::string readUntil(std::string_view text, int timeoutSeconds = 30);
  void type(std::string_view text);
  // Gives the terminal a new width, as a resized window does.
  void resize(unsigned short columns);
  // Waits for the program to end; the rest of its output goes to *rest.
  int wait(std::string* rest = nullptr);

 private:
  int pid_ = -1;
  int terminal_ = -1;
  std::string buffered_;
  int exitCode_ = -1;
};

}  // namespace tavrune::test
