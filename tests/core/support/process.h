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
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {}, const std::string& input = "");

}  // namespace tavrune::test
