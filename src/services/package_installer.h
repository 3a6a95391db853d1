#pragma once

// Campaign packages: ZIP files whose root is the campaign folder. A package is
// decoded whole from memory and every entry name is checked before anything
// is written, so a refused package leaves the disk untouched.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrune {

// A package that cannot be decoded or is refused, or an installation that
// cannot be written. The message is readable by the user.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest total of uncompressed bytes a package may declare (1 GiB): a guard
// against packages that would fill the disk or the memory when unpacked.
inline constexpr std::uint64_t kMaxPackageUncompressedBytes = std::uint64_t{1} << 30;
// Largest number of entries a package may hold.
inline constexpr std::size_t kMaxPackageEntries = 100'000;

struct PackageLimits {
  std::uint64_t maxUncompressedBytes = kMaxPackageUncompressedBytes;
  std::size_t maxEntries = kMaxPackageEntries;
};

// One entry of a package, in the order in which it stands in the ZIP file.
struct PackageEntry {
  std::string name;                // as stored, "/" (or a backslash) between folder names
  bool isFolder = false;           // the name ends with "/" or a backslash
  std::vector<std::uint8_t> data;  // uncompressed bytes; empty for folders
};

// True when writing the entry below an installation folder stays inside it:
// not absolute (no leading "/" or backslash), no ".." segment (with "/" or a
// backslash as separator), no ":" anywhere (on Windows it names a drive or an
// alternate data stream), and a file entry names something below the folder.
bool isSafeEntryName(std::string_view name);

// True for a usable installation folder name: not empty, not "." or "..",
// and free of "/", backslashes, ":" and NUL characters.
bool isSafeFolderName(std::string_view name);

// Throws PackageError when isSafeFolderName is false.
void checkFolderName(std::string_view folderName);

// Decodes a whole ZIP file held in memory into its entries, in stored order.
// Throws PackageError for a file that is not a valid ZIP, an unsafe entry name,
// or a package over the limits. Names and sizes are checked before any entry
// is decompressed.
std::vector<PackageEntry> decodePackage(std::span<const std::uint8_t> bytes,
                                        const PackageLimits& limits = {});

// The path of an entry below the installation folder ("\" counts as "/";
// empty and "." segments are dropped). The name must be safe.
std::filesystem::path entryTarget(const std::filesystem::path& installFolder,
                                  std::string_view name);

// Writes decoded entries below installFolder, which is created (with missing
// parents) when it does not exist and is not emptied: folder entries become
// folders, file entries replace any file of that name. Entries are written one
// after another in order; a failure throws PackageError and leaves the entries
// written so far in place.
void writePackage(const std::vector<PackageEntry>& entries,
                  const std::filesystem::path& installFolder);

}  // namespace tavrune
