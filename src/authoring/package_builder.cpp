/*
 * Packs a folder into a ZIP in memory and can save it to disk. The folder is listed and sorted,
 * then each file is read whole and handed to libzip as a buffer. Closing the archive is what
 * writes the ZIP into an in-memory source, which is then read back into a vector, so the buffers
 * and that source must both last beyond the loop that adds the entries.
 */
#include "authoring/package_builder.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "services/package_installer.h"

namespace tavrune {

namespace {

// 2000-01-01 00:00 in local time: every entry gets this time stamp so the
// bytes of a package depend on the folder's contents only.
std::time_t fixedEntryTime() {
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 mean January 2000. ZIP stores
  // wall-clock time, so starting from local time gives the same stamp whatever the time zone.
  std::tm when{};
  when.tm_year = 100;
  when.tm_mon = 0;
  when.tm_mday = 1;
  when.tm_isdst = -1;
  return std::mktime(&when);
}

struct Item {
  std::string name;  // relative path, "/" separated; folders end with "/"
  std::filesystem::path file;
  bool isFolder = false;
};

std::vector<Item> collectItems(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw PackageError("Not a folder: " + folder.string());
  }
  std::vector<Item> items;
  std::filesystem::recursive_directory_iterator it(folder, error), end;
  // A failed increment() ends the loop, so the check after it must stay: without it a partly
  // listed folder would be packed as if complete.
  for (; !error && it != end; it.increment(error)) {
    const auto& entry = *it;
    const auto status = entry.symlink_status(error);
    if (error) break;
    const std::string relative = entry.path().lexically_relative(folder).generic_string();
    if (std::filesystem::is_directory(status)) {
      items.push_back({relative + "/", entry.path(), true});
    } else if (std::filesystem::is_regular_file(status)) {
      items.push_back({relative, entry.path(), false});
    }
    // Symbolic links and special files are left out.
  }
  if (error)
    throw PackageError("Could not list the folder " + folder.string() + ": " + error.message());
  // Names compare by bytes, and a folder's trailing "/" makes it a prefix of its contents: "maps/"
  // comes before "maps/a.json", while "maps-old" precedes both because "-" sorts below "/".
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.name < b.name; });
  return items;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PackageError("Could not read the file " + file.string());
  std::vector<std::uint8_t> bytes;
  char buffer[64 * 1024];
  // A short last chunk makes read() fail yet still fills the buffer, hence the gcount() test. A
  // file of 150000 bytes arrives as 65536, 65536 and 18928 bytes; the next call gives 0 and ends
  // the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  if (in.bad()) throw PackageError("Could not read the file " + file.string());
  return bytes;
}

// Returns a copy, since the text belongs to the archive and fail() discards the archive before it
// builds the exception.
std::string archiveError(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

}  // namespace

std::vector<std::uint8_t> buildCampaignPackage(const std::filesystem::path& folder) {
  const auto items = collectItems(folder);

  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> output(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!output) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw PackageError("Could not build a package: " + message);
  }
  zip_t* archive = zip_open_from_source(output.get(), ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw PackageError("Could not build a package: " + message);
  }
  zip_error_fini(&error);
  // Keep the output source alive after the archive is closed, to read it back.
  zip_source_keep(output.get());

  const std::time_t entryTime = fixedEntryTime();
  // File contents must outlive the archive: libzip reads them when it closes.
  std::deque<std::vector<std::uint8_t>> contents;
  // Does not return. It needs an open archive, which zip_discard frees without writing.
  auto fail = [&](const std::string& message) {
    zip_discard(archive);
    throw PackageError("Could not build a package of " + folder.string() + ": " + message);
  };
  for (const auto& item : items) {
    zip_int64_t index = -1;
    if (item.isFolder) {
      index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      try {
        contents.push_back(readBytes(item.file));
      } catch (const PackageError& failure) {
        fail(failure.what());
      }
      const auto& data = contents.back();
      zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
      if (source == nullptr) fail(archiveError(archive));
      index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      // zip_file_add takes over the source when it succeeds; after a failure it still belongs to
      // this function.
      if (index < 0) {
        zip_source_free(source);
        fail(archiveError(archive));
      }
    }
    if (index < 0 ||
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), entryTime, 0) != 0) {
      fail(archiveError(archive));
    }
  }
  // A failed close leaves the archive open, so fail() can still discard it.
  if (zip_close(archive) != 0) fail(archiveError(archive));

  zip_source_t* source = output.get();
  if (zip_source_open(source) != 0) {
    throw PackageError("Could not read back the package: " +
                       std::string(zip_error_strerror(zip_source_error(source))));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const zip_int64_t read = zip_source_read(source, buffer, sizeof buffer);
    if (read < 0) {
      std::string message = zip_error_strerror(zip_source_error(source));
      zip_source_close(source);
      throw PackageError("Could not read back the package: " + message);
    }
    if (read == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + read);
  }
  zip_source_close(source);
  return bytes;
}

void writeCampaignPackage(const std::filesystem::path& folder,
                          const std::filesystem::path& zipFile) {
  // Built before the target is opened, so a failed build leaves an existing zipFile untouched.
  const auto bytes = buildCampaignPackage(folder);
  errno = 0;
  std::ofstream out(zipFile, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a full disk may show up here; the test below covers
  // open, write and close together.
  if (out) out.close();
  if (!out) {
    throw PackageError("Could not write the file " + zipFile.string() + ": " +
                       std::generic_category().message(errno));
  }
}

}  // namespace tavrune
