#pragma once

// How far a download has come, in the forms a progress bar and a line of
// text show it.

#include <cstdint>
#include <optional>
#include <string>

namespace tavrune {

// A byte count for people: "812 B", "4.2 KB", "13.0 MB", "1.1 GB" (units of 1024).
std::string formatByteCount(std::uint64_t bytes);

struct DownloadProgress {
  std::uint64_t received = 0;
  // The size the server announced; none when it sent no length.
  std::optional<std::uint64_t> total;

  // Share received, from 0 to 1; none when the total is unknown (or zero),
  // which asks for an indeterminate progress bar.
  std::optional<double> fraction() const;
  // "1.2 MB of 3.4 MB (35%)", or "1.2 MB" when the total is unknown.
  std::string describe() const;

  friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

}  // namespace tavrune
