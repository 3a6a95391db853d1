#pragma once

// The application asset bundle: the read-only folder "assets/" shipped beside
// the program. Keys are relative paths with "/" separators that begin with
// "assets/" (for instance "assets/registry.json"). A key with a ".." segment,
// a backslash or without that prefix names no asset, so no key reaches a file
// outside the bundle's "assets/" folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune {

// Raised when a key names no asset (or it cannot be read).
class AssetNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetBundle {
 public:
  // root is the folder that holds "assets/".
  explicit AssetBundle(std::filesystem::path root);

  // The bundle beside the running executable (the folder holding the program).
  static std::filesystem::path defaultRoot();

  const std::filesystem::path& root() const { return root_; }
  // Whole text of an asset, cached for the life of the bundle. Throws AssetNotFound.
  std::string loadText(std::string_view key) const;
  // Bytes of an asset. Throws AssetNotFound.
  std::vector<std::uint8_t> loadBytes(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Every key of the bundle, sorted; empty when there is no "assets/" folder.
  // Throws AssetNotFound when the folder cannot be listed.
  std::vector<std::string> listKeys() const;
  // File-system location of a key (which may not exist). Throws AssetNotFound
  // for a key that does not name a place inside the bundle.
  std::filesystem::path filePath(std::string_view key) const;

 private:
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::string, std::less<>> textCache_;
};

}  // namespace tavrune
