/*
 * Turns the byte counts of a download into the share and the text shown for it; describe builds on
 * fraction and falls back to the bare count when that gives none.
 */
#include "services/download_progress.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tavrune {

std::string formatByteCount(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KB", "MB", "GB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Stops at GB even for larger values. 13631488 bytes start as 13312 KB, pass once through the
  // loop and print as "13.0 MB".
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::optional<double> DownloadProgress::fraction() const {
  if (!total || *total == 0) return std::nullopt;
  // Capped because more bytes may arrive than were announced.
  return std::min(1.0, static_cast<double>(received) / static_cast<double>(*total));
}

std::string DownloadProgress::describe() const {
  const auto share = fraction();
  if (!share) return formatByteCount(received);
  // Whole percent, rounded down, so 100% means every byte has arrived.
  const int percent = received >= *total ? 100 : std::min(99, static_cast<int>(*share * 100.0));
  return formatByteCount(received) + " of " + formatByteCount(*total) + " (" +
         std::to_string(percent) + "%)";
}

}  // namespace tavrune
