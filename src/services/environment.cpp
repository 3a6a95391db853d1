#include "services/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "models/json_helpers.h"

namespace tavrune {
namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> homeDir() {
  if (auto home = environmentValue("HOME")) return std::filesystem::path(*home);
  // Without HOME, ask the password database for the user's home folder.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
      result != nullptr && result->pw_dir != nullptr && *result->pw_dir != '\0') {
    return std::filesystem::path(result->pw_dir);
  }
  return std::nullopt;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a shell assignment
// whose value is double-quoted and either absolute or "$HOME/..." relative.
std::optional<std::filesystem::path> documentsFromUserDirs(const std::filesystem::path& file,
                                                           const std::filesystem::path& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::optional<std::filesystem::path> found;
  for (std::string line; std::getline(in, line);) {
    std::string_view text = trimBlanks(line);
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') continue;
    text = text.substr(1, text.size() - 2);
    // The file escapes '"', '\\' and '$' with a backslash.
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      value.push_back(text[i]);
    }
    if (value.starts_with("$HOME")) {
      std::string rest = value.substr(5);
      if (!rest.empty() && rest.front() != '/') continue;
      found = rest.empty() || rest == "/" ? home : home / rest.substr(1);
    } else if (!value.empty() && value.front() == '/') {
      found = std::filesystem::path(value);
    }
    // The last assignment wins, as when the shell reads the file.
  }
  return found;
}

}  // namespace

std::string Environment::timeStamp() const {
  return tavrune::timeStamp(clock ? clock() : std::chrono::system_clock::now());
}

std::filesystem::path platformDocumentsDir() {
  if (auto configured = environmentValue("TAVRUNE_DOCUMENTS_DIR")) {
    return std::filesystem::path(*configured);
  }
  if (auto documents = environmentValue("XDG_DOCUMENTS_DIR")) {
    if (documents->front() == '/') return std::filesystem::path(*documents);
  }
  auto home = homeDir();
  if (!home) return {};
  std::filesystem::path configHome = *home / ".config";
  if (auto config = environmentValue("XDG_CONFIG_HOME"); config && config->front() == '/') {
    configHome = *config;
  }
  if (auto documents = documentsFromUserDirs(configHome / "user-dirs.dirs", *home)) {
    return *documents;
  }
  return *home / "Documents";
}

}  // namespace tavrune
