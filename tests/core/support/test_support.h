#pragma once

#include <boost/json.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrune::test {

// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

// Writes text to a file, creating missing parent folders.
void writeFile(const std::filesystem::path& file, std::string_view text);
std::string readFile(const std::filesystem::path& file);

// Every file and folder below a folder (folders end in "/"), relative to it
// and sorted; empty when the folder does not exist.
std::vector<std::string> filesBelow(const std::filesystem::path& folder);

// A campaign folder that the campaign checker passes without an error: a
// manifest with id, title and version, a cover picture, and one chapter of two
// nodes that completes the campaign. text opens the first node, so campaigns
// can be made to differ.
void writeSmallCampaign(const std::filesystem::path& folder, std::string_view id,
                        std::string_view version, std::string_view text = "A door stands open.");

// Parses a JSON text that a test knows to be an object.
boost::json::object parseObject(std::string_view text);

// Folder of the fixtures under tests/data.
std::filesystem::path dataDir();

// A path as the program writes it into its documents: UTF-8, "/" separators.
std::string pathText(const std::filesystem::path& path);

// Sets (or unsets) environment variables for one test and restores them
// after. Values are UTF-8.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();
  void set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Makes folder the working folder for one scope and restores the one before.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder);
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  ~ScopedWorkingFolder();

 private:
  std::filesystem::path previous_;
};

}  // namespace tavrune::test
