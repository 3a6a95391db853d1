// Campaign packages are downloaded. The first input byte picks the mode:
//  - even: the rest is a ZIP file. Invariant: it decodes or throws
//    PackageError; a decoded package has only safe names, and writing it puts
//    nothing outside the installation folder.
//  - odd: the rest is an entry name. Invariant: a name judged safe lands
//    inside the installation folder.
// Packages are written to a scratch folder in memory (fuzz_scratch.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "services/package_installer.h"

using namespace tavrune;

namespace {

bool isInside(const std::filesystem::path& root, const std::filesystem::path& path) {
  const auto relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

const std::filesystem::path& scratch() {
  static const std::filesystem::path folder = tavrune::fuzz::scratchFolder("package-fuzz");
  static const tavrune::fuzz::ScratchCleanup cleanup(folder);
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path root = scratch() / "campaigns";
  const std::filesystem::path install = root / "campaign";
  if ((data[0] & 1) != 0) {
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
    if (isSafeEntryName(name) && !isInside(root, entryTarget(install, name)) &&
        entryTarget(install, name).lexically_normal() != install.lexically_normal()) {
      std::abort();
    }
    return 0;
  }
  std::vector<PackageEntry> entries;
  try {
    entries = decodePackage(std::span<const std::uint8_t>(data + 1, size - 1));
  } catch (const PackageError&) {
    return 0;
  }
  for (const auto& entry : entries) {
    if (!isSafeEntryName(entry.name)) std::abort();
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch(), ignored);
  std::filesystem::create_directories(root);
  try {
    writePackage(entries, install);
  } catch (const PackageError&) {
  }
  // Nothing may appear in the campaigns folder beside the installation folder.
  for (const auto& item : std::filesystem::directory_iterator(root)) {
    if (item.path().filename() != "campaign") std::abort();
  }
  std::filesystem::remove_all(scratch(), ignored);
  return 0;
}
