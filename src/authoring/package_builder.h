#pragma once

// Builds campaign packages: a ZIP file whose root holds the contents of a
// campaign folder. Entries are sorted by path and carry a fixed time stamp,
// so the same folder always gives the same bytes.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavrune {

// The package of a folder, in memory: one folder entry ("name/") per
// sub-folder and one file entry per regular file, in the order of their
// relative paths ("/" separated). Symbolic links are left out, so a package
// never holds anything from outside the folder. Throws PackageError when the
// folder cannot be read or the package cannot be built.
std::vector<std::uint8_t> buildCampaignPackage(const std::filesystem::path& folder);

// Builds the package of folder and writes it to zipFile (replaced when it
// exists). Throws PackageError.
void writeCampaignPackage(const std::filesystem::path& folder,
                          const std::filesystem::path& zipFile);

}  // namespace tavrune
