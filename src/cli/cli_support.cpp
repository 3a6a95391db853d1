/*
 * Turns the command line into what a command needs: parseGlobalOptions splits argv into the two
 * folders, the command and its remaining words, and makeEnvironment builds the services from the
 * folders. A command hands the remaining words to an OptionReader, which removes whatever it
 * reads, so positionals has to come last. Malformed input is thrown as UsageError.
 */
#include "cli/cli_support.h"

#include "models/json_helpers.h"

namespace tavrune::cli {

Arguments parseGlobalOptions(int argc, char** argv) {
  Arguments arguments;
  std::vector<std::string> all(argv + 1, argv + argc);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string& word = all[i];
    // The two folder options are recognised anywhere, even after the command: "play --documents d
    // --json" gives the command play and rest {"--json"}.
    if (word == "--documents" || word == "--bundle") {
      if (i + 1 >= all.size()) throw UsageError(word + " needs a folder");
      (word == "--documents" ? arguments.documents : arguments.bundle) = all[++i];
    } else if (arguments.command.empty() && !word.starts_with("-")) {
      arguments.command = word;
    } else {
      arguments.rest.push_back(word);
    }
  }
  return arguments;
}

Environment makeEnvironment(const Arguments& arguments, std::optional<std::uint64_t> seed) {
  Environment environment;
  environment.documentsDir = arguments.documents ? *arguments.documents : platformDocumentsDir();
  environment.assets = std::make_shared<AssetBundle>(arguments.bundle ? *arguments.bundle
                                                                      : AssetBundle::defaultRoot());
  environment.log = std::make_shared<StderrDebugLog>();
  environment.random =
      seed ? std::make_shared<SeededRandomSource>(*seed) : std::make_shared<SeededRandomSource>();
  return environment;
}

std::optional<std::string> OptionReader::value(std::string_view name) {
  auto found = values(name);
  if (found.empty()) return std::nullopt;
  return found.back();
}

std::vector<std::string> OptionReader::values(std::string_view name) {
  std::vector<std::string> found;
  std::vector<std::string> left;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    // The next word is the value whatever it looks like.
    if (arguments_[i] == name) {
      if (i + 1 >= arguments_.size()) throw UsageError(std::string(name) + " needs a value");
      found.push_back(arguments_[++i]);
    } else {
      left.push_back(arguments_[i]);
    }
  }
  // Replaced only after the whole scan, so a missing value throws with the words untouched.
  arguments_ = std::move(left);
  return found;
}

bool OptionReader::flag(std::string_view name) {
  const auto before = arguments_.size();
  std::erase(arguments_, std::string(name));
  return arguments_.size() != before;
}

std::vector<std::string> OptionReader::positionals() const {
  for (const auto& word : arguments_) {
    if (word.starts_with("--")) throw UsageError("unknown option " + word);
  }
  return arguments_;
}

std::uint64_t parseSeed(const std::string& text) {
  const auto value = parseIntegerText(text);
  // Negative numbers are refused before the cast, which would wrap -1 to a huge seed.
  if (!value || *value < 0)
    throw UsageError("--seed needs a whole number of 0 or more, not '" + text + "'");
  return static_cast<std::uint64_t>(*value);
}

}  // namespace tavrune::cli
