#include "services/package_installer.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

namespace tavrune {

namespace {

// How much of an entry is read at a time.
constexpr std::uint64_t kReadChunkBytes = 1 << 20;

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The name's segments between "/" and backslash separators, without empty
// and "." segments.
std::vector<std::string_view> segmentsOf(std::string_view name) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    auto segment = name.substr(start, end - start);
    if (!segment.empty() && segment != ".") segments.push_back(segment);
    start = end + 1;
  }
  return segments;
}

std::string quotedName(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string archiveError(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

std::string errnoText() {
  return std::generic_category().message(errno);
}

void createFolders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw PackageError("Could not create the folder " + folder.string() + ": " + error.message());
  }
}

void writeFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& data) {
  errno = 0;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  if (out) out.close();
  if (!out) throw PackageError("Could not write the file " + target.string() + ": " + errnoText());
}

}  // namespace

bool isSafeEntryName(std::string_view name) {
  if (name.empty() || isSeparator(name.front())) return false;
  if (name.find(':') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  const auto segments = segmentsOf(name);
  for (auto segment : segments) {
    if (segment == "..") return false;
  }
  // A file entry must name a file below the folder, not the folder itself.
  return isSeparator(name.back()) || !segments.empty();
}

bool isSafeFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (isSeparator(c) || c == ':' || c == '\0') return false;
  }
  return true;
}

void checkFolderName(std::string_view folderName) {
  if (!isSafeFolderName(folderName)) {
    throw PackageError("Refused installation folder name " + quotedName(folderName) +
                       ": it must be a single folder name");
  }
}

std::vector<PackageEntry> decodePackage(std::span<const std::uint8_t> bytes,
                                        const PackageLimits& limits) {
  // libzip would open zero bytes as an empty archive.
  if (bytes.empty())
    throw PackageError("The campaign package is not a valid ZIP file: it is empty");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw PackageError("The campaign package could not be read: " + message);
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw PackageError("The campaign package is not a valid ZIP file: " + message);
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) {
    throw PackageError("The campaign package is not a valid ZIP file: " +
                       archiveError(archive.get()));
  }
  if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
    throw PackageError("Refused campaign package: it holds " + std::to_string(count) +
                       " entries, more than the limit of " + std::to_string(limits.maxEntries));
  }

  // First pass: names and declared sizes, before anything is decompressed.
  std::vector<PackageEntry> entries(static_cast<std::size_t>(count));
  std::vector<std::uint64_t> sizes(entries.size(), 0);
  std::uint64_t total = 0;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
      throw PackageError("The campaign package is not a valid ZIP file: " +
                         archiveError(archive.get()));
    }
    auto& entry = entries[index];
    entry.name = stat.name;
    entry.isFolder = !entry.name.empty() && isSeparator(entry.name.back());
    if (!isSafeEntryName(entry.name)) {
      throw PackageError("Refused campaign package: unsafe entry name " + quotedName(entry.name));
    }
    if (entry.isFolder) continue;
    if ((stat.valid & ZIP_STAT_SIZE) == 0) {
      throw PackageError("The campaign package is not a valid ZIP file: the entry " +
                         quotedName(entry.name) + " has no size");
    }
    sizes[index] = stat.size;
    if (stat.size > limits.maxUncompressedBytes ||
        total + stat.size > limits.maxUncompressedBytes) {
      throw PackageError("Refused campaign package: it unpacks to more than " +
                         std::to_string(limits.maxUncompressedBytes) + " bytes");
    }
    total += stat.size;
  }

  // Second pass: the uncompressed bytes of every file entry.
  for (std::size_t index = 0; index < entries.size(); ++index) {
    auto& entry = entries[index];
    if (entry.isFolder) continue;
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive.get(), index, 0));
    if (!file) {
      throw PackageError("Could not read the entry " + quotedName(entry.name) +
                         " of the campaign package: " + archiveError(archive.get()));
    }
    // The buffer grows with the bytes that actually arrive, never beyond the
    // declared size: a small hostile package that declares a huge entry costs
    // no more memory than its real contents.
    const std::uint64_t declared = sizes[index];
    std::uint64_t received = 0;
    while (received < declared) {
      const std::uint64_t chunk = std::min<std::uint64_t>(declared - received, kReadChunkBytes);
      entry.data.resize(static_cast<std::size_t>(received + chunk));
      const zip_int64_t read = zip_fread(file.get(), entry.data.data() + received, chunk);
      if (read < 0) {
        throw PackageError(
            "Could not read the entry " + quotedName(entry.name) +
            " of the campaign package: " + zip_error_strerror(zip_file_get_error(file.get())));
      }
      received += static_cast<std::uint64_t>(read);
      if (read == 0) break;
    }
    entry.data.resize(static_cast<std::size_t>(received));
    std::uint8_t extra = 0;
    if (received != declared || zip_fread(file.get(), &extra, 1) != 0) {
      throw PackageError("Could not read the entry " + quotedName(entry.name) +
                         " of the campaign package: its size does not match its header");
    }
  }
  return entries;
}

std::filesystem::path entryTarget(const std::filesystem::path& installFolder,
                                  std::string_view name) {
  std::filesystem::path target = installFolder;
  for (auto segment : segmentsOf(name)) target /= std::filesystem::path(segment);
  return target;
}

void writePackage(const std::vector<PackageEntry>& entries,
                  const std::filesystem::path& installFolder) {
  for (const auto& entry : entries) {
    if (!isSafeEntryName(entry.name)) {
      throw PackageError("Refused campaign package: unsafe entry name " + quotedName(entry.name));
    }
  }
  createFolders(installFolder);
  for (const auto& entry : entries) {
    const auto target = entryTarget(installFolder, entry.name);
    if (entry.isFolder) {
      createFolders(target);
      continue;
    }
    createFolders(target.parent_path());
    writeFile(target, entry.data);
  }
}

}  // namespace tavrune
