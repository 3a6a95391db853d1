#pragma once

// The few calls whose workings differ between Linux and Windows: text and
// paths, environment variables, the user's documents folder, the program's
// folder, local time, and durable file writes. Each system has its own source
// file; everything above this layer is the same on both.
//
// Paths travel through the program as UTF-8 text (JSON documents, log lines,
// asset references). pathFromUtf8 and utf8FromPath are the only conversions
// between such text and std::filesystem::path: on Windows a plain std::string
// given to a path is read in the ANSI code page, which garbles names such as
// "Émile".

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrune::platform {

// The path named by UTF-8 text. Invalid UTF-8 never throws: on Windows each
// bad byte becomes U+FFFD.
std::filesystem::path pathFromUtf8(std::string_view text);

// A path as UTF-8 text with "/" between its parts (on Windows
// "C:/Users/Émile/Documents"), the form the program stores and compares.
std::string utf8FromPath(const std::filesystem::path& path);

// A name the system accepts as one file or folder name. Linux: the name
// itself. Windows: every character that Windows refuses in a file name
// (< > : " | ? * and control characters) becomes "_", and a name whose part
// before the first dot is a device name (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9, in any letter case) gets "_" after that part ("con.json" gives
// "con_.json").
std::string fileNameForSystem(std::string name);

// The value of an environment variable read as a path; none when the
// variable is unset or empty.
std::optional<std::filesystem::path> environmentPath(const char* name);

// The user's documents folder as the system reports it. Windows: the known
// folder "Documents". Linux: XDG_DOCUMENTS_DIR when it is absolute, else the
// XDG user-dirs file ($XDG_CONFIG_HOME or ~/.config, "user-dirs.dirs"), else
// ~/Documents. Empty when the system knows none (not even a home folder).
std::filesystem::path documentsFolder();

// The folder that holds the running program; empty when it cannot be found.
std::filesystem::path programFolder();

// The local calendar time of a moment, in the system's time zone. A moment
// the system cannot convert (before 1970 on Windows) gives its UTC form.
std::tm localTime(std::time_t when);

// Creates file, which must not exist, writes bytes into it and, when flush is
// true, flushes them to the disk before closing it. Returns false, having
// changed nothing, when a file or folder of that name exists already. Any
// other failure removes what was created and throws
// std::filesystem::filesystem_error.
bool createNewFile(const std::filesystem::path& file, std::string_view bytes, bool flush);
// createNewFile with the flush to disk.
inline bool createFileDurably(const std::filesystem::path& file, std::string_view bytes) {
  return createNewFile(file, bytes, true);
}

// Moves source over target in one step, replacing target when it exists, and
// makes the move itself durable: after a crash or a power cut, target is
// either the old file or the new one. Throws std::filesystem::filesystem_error;
// then source and target are as they were.
void replaceFileDurably(const std::filesystem::path& source, const std::filesystem::path& target);

// The whole contents of a regular file. Throws std::filesystem::filesystem_error
// for a missing file, a folder, or a failed read.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace tavrune::platform
