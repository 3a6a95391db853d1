#pragma once

// Pieces shared by the commands of tavrune-cli.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/environment.h"

namespace tavrune::cli {

// Exit codes of the terminal player.
enum ExitCode : int {
  kDone = 0,
  kBadUsage = 1,
  kNotFound = 2,  // campaign, character or chapter not found or not started; failed installation
  kChoiceUnavailable = 3,
  kTurnFailed = 4,
};

// Exit codes of the author tools (check, walk).
enum AuthorExitCode : int {
  kClean = 0,
  kProblemsFound = 1,  // check: errors found; walk: unreached nodes, stuck games or failed turns
  kCannotRead = 2,     // the campaign (or the character) cannot be found or read
};

// A mistake in the command line; main prints it with the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line after the global options were taken out.
struct Arguments {
  std::optional<std::filesystem::path> documents;
  std::optional<std::filesystem::path> bundle;
  std::string command;
  std::vector<std::string> rest;
};

Arguments parseGlobalOptions(int argc, char** argv);

// Builds the services' environment; a seed makes the dice reproducible.
Environment makeEnvironment(const Arguments& arguments,
                            std::optional<std::uint64_t> seed = std::nullopt);

// Reads "--name VALUE" options and flags out of a command's arguments.
class OptionReader {
 public:
  explicit OptionReader(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
  // The value of the last occurrence, or none.
  std::optional<std::string> value(std::string_view name);
  // Every value of a repeatable option, in order.
  std::vector<std::string> values(std::string_view name);
  bool flag(std::string_view name);
  // What is left: positional arguments. Throws UsageError for an unknown option.
  std::vector<std::string> positionals() const;

 private:
  std::vector<std::string> arguments_;
};

std::uint64_t parseSeed(const std::string& text);

int runPlay(const Arguments& arguments);
int runResume(const Arguments& arguments);
int runCampaigns(const Arguments& arguments);
int runCharacters(const Arguments& arguments);
int runServe(const Arguments& arguments);
int runCatalog(const Arguments& arguments);
int runInstall(const Arguments& arguments);
int runSync(const Arguments& arguments);
int runPack(const Arguments& arguments);
int runPublish(const Arguments& arguments);
int runCheck(const Arguments& arguments);
int runWalk(const Arguments& arguments);

}  // namespace tavrune::cli
