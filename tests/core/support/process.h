#pragma once

#include <filesystem>
#include <map>
#include <string>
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
