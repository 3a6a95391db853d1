/*
 * Serves the files under the "assets/" folder of root_ to callers that name them by key. Keys
 * become paths only through keyPath, which throws on a key that isSafeKey refuses, so loads and
 * filePath share one rule. Both loads read through readAsset, which reports a missing file as
 * AssetNotFound. loadText remembers its results in textCache_ under mutex_, while loadBytes reads
 * the disk again on each call.
 */
#include "services/asset_bundle.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace tavrune {
namespace {

constexpr std::string_view kKeyPrefix = "assets/";

// A key names a file inside the bundle's "assets/" folder: it begins with
// "assets/", uses "/" separators only, and has no ".." segment, so that no key
// (built from campaign content, for instance) can reach a file outside the bundle.
bool isSafeKey(std::string_view key) {
  if (!key.starts_with(kKeyPrefix) || key.size() == kKeyPrefix.size()) return false;
  if (key.find('\\') != std::string_view::npos || key.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  // Whole segments are compared, so a name such as "..a" passes. In "assets/.." the first segment
  // ends at 6, the next runs from 7 to 9 and equals "..", so the key is refused.
  while (start <= key.size()) {
    std::size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    if (key.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::filesystem::path keyPath(const std::filesystem::path& root, std::string_view key) {
  if (!isSafeKey(key)) throw AssetNotFound("invalid asset key: " + std::string(key));
  return root / platform::pathFromUtf8(key);
}

std::string readAsset(const std::filesystem::path& file, std::string_view key) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw AssetNotFound("asset not found: " + std::string(key));
  }
  try {
    return platform::readWholeFile(file);
  } catch (const std::filesystem::filesystem_error&) {
    throw AssetNotFound("asset cannot be read: " + std::string(key));
  }
}

}  // namespace

AssetBundle::AssetBundle(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path AssetBundle::defaultRoot() {
  if (auto folder = platform::programFolder(); !folder.empty()) return folder;
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : current;
}

std::string AssetBundle::loadText(std::string_view key) const {
  {
    // The lock ends with this block, so a slow disk read does not hold up other threads' lookups.
    std::lock_guard lock(mutex_);
    if (auto cached = textCache_.find(key); cached != textCache_.end()) return cached->second;
  }
  std::string text = readAsset(keyPath(root_, key), key);
  std::lock_guard lock(mutex_);
  // Two threads may have read the same key meanwhile. emplace keeps the entry that came first, and
  // both callers get a copy of that one, made before the lock is released.
  return textCache_.emplace(std::string(key), std::move(text)).first->second;
}

std::vector<std::uint8_t> AssetBundle::loadBytes(std::string_view key) const {
  std::string data = readAsset(keyPath(root_, key), key);
  return {data.begin(), data.end()};
}

bool AssetBundle::contains(std::string_view key) const {
  // Tested first because keyPath would throw, whereas a bad key here just gives false.
  if (!isSafeKey(key)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(keyPath(root_, key), error);
}

std::vector<std::string> AssetBundle::listKeys() const {
  std::vector<std::string> keys;
  const auto folder = root_ / "assets";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return keys;
  try {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::string key =
          std::string(kKeyPrefix) + platform::utf8FromPath(entry.path().lexically_relative(folder));
      // File names on disk may break the key rules, for instance with a backslash on Linux; such
      // files are left out, since loading them would throw.
      if (isSafeKey(key)) keys.push_back(std::move(key));
    }
  } catch (const std::filesystem::filesystem_error& failure) {
    throw AssetNotFound(std::string("asset keys cannot be listed: ") + failure.what());
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::filesystem::path AssetBundle::filePath(std::string_view key) const {
  return keyPath(root_, key);
}

}  // namespace tavrune
