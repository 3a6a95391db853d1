/*
 * Checks the fraction and the text that a download's progress gives, with and without a usable
 * total.
 */
#include "services/download_progress.h"

#include <gtest/gtest.h>

namespace tavrune {
namespace {

TEST(DownloadProgressTest, DescribesWhatArrivedAgainstTheAnnouncedTotal) {
  struct Case {
    DownloadProgress progress;
    std::optional<double> fraction;
    std::string text;
  };
  // Percentages round down, so 2047 of 2048 (99.95%) stays at 99, although both sizes round to 2.0
  // KB. Beyond the total the fraction stops at 1.0, while the text keeps the real 2.9 KB.
  const std::vector<Case> cases = {
      {{0, std::nullopt}, std::nullopt, "0 B"},
      {{1536, std::nullopt}, std::nullopt, "1.5 KB"},
      {{10, 0}, std::nullopt, "10 B"},  // a zero length says nothing
      {{0, 2048}, 0.0, "0 B of 2.0 KB (0%)"},
      {{512, 2048}, 0.25, "512 B of 2.0 KB (25%)"},
      {{2047, 2048}, 2047.0 / 2048.0, "2.0 KB of 2.0 KB (99%)"},  // 100% only when all arrived
      {{2048, 2048}, 1.0, "2.0 KB of 2.0 KB (100%)"},
      {{3000, 2048}, 1.0, "2.9 KB of 2.0 KB (100%)"},  // more than announced
      {{5u << 20, 10u << 20}, 0.5, "5.0 MB of 10.0 MB (50%)"},
  };
  for (const auto& [progress, fraction, text] : cases) {
    EXPECT_EQ(progress.fraction(), fraction) << text;
    EXPECT_EQ(progress.describe(), text);
  }
}

}  // namespace
}  // namespace tavrune
