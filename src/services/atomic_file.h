#pragma once

// Whole-file reads and atomic whole-file replacement. A file replaced with
// writeFileAtomically is either the old file or the new one, never a mix: the
// bytes go to a temporary file beside the target, which is flushed to disk and
// then renamed over the target, so a crash, a power cut or a full disk leaves
// the previous contents readable.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tavrune {

// Test hooks and options of writeFileAtomically.
struct AtomicWriteHooks {
  // False skips the flushes to disk: the file is still replaced whole, but a
  // crash or power cut may lose the new contents. Only for throwaway folders
  // (the walker's temporary documents folder), never for the user's files.
  bool durable = true;
  // Called with the temporary file once it is written and flushed, right
  // before it replaces the target. An exception thrown here aborts the write
  // like any other failure (the temporary is removed, the target untouched).
  std::function<void(const std::filesystem::path& temporary)> beforeRename;
};

// Replaces the file at path with bytes (creating it when missing). The folder
// must exist. Throws std::filesystem::filesystem_error on failure; then the
// temporary file is gone and the target holds what it held before.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         const AtomicWriteHooks& hooks = {});
void writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         const AtomicWriteHooks& hooks = {});

// The whole contents of a file. Throws std::filesystem::filesystem_error.
std::string readWholeFile(const std::filesystem::path& path);

// Byte copy of source to target, replacing target atomically. Reading the
// whole source first makes a copy of a file onto itself harmless. Throws
// std::filesystem::filesystem_error.
void copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        const AtomicWriteHooks& hooks = {});

}  // namespace tavrune
