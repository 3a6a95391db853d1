#pragma once

// The campaign progress sheet's content, worked out from a game state: the
// summary (chapter, required milestones achieved) and one card per milestone
// of the story and per flag without a milestone, each accomplished, pending
// or a hidden secret. Nothing here is kept between game states.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/game_state.h"

namespace tavrune {

enum class MilestoneBadge {
  Completed,  // the flag is true
  Required,   // pending, required (a flag without a milestone counts as required)
  Optional,   // pending, not required
  Secret,     // a secret not yet revealed
};

struct MilestoneCard {
  std::string key;
  std::string title;
  std::string text;
  bool done = false;
  bool secret = false;
  bool revealed = true;
  MilestoneBadge badge = MilestoneBadge::Required;
};

struct QuestProgress {
  // The campaign's title as written; absent without an active campaign.
  std::optional<std::string> campaignTitle;
  // The active chapter's number, 1 without one.
  std::int64_t chapterNumber = 1;
  // The story's chapter title, else "Chapter {n}: {title}" of the active
  // chapter, else "The Warded Threshold".
  std::string chapterTitle;
  std::size_t requiredCount = 0;
  std::size_t achievedCount = 0;
  // Achieved share of the required milestones (0 when none is required) and
  // its percent, truncated.
  double share = 0;
  int percent = 0;
  std::vector<MilestoneCard> cards;
};

// Chapters shown on the progress bar, whatever the campaign holds.
inline constexpr std::int64_t kChapterBarSegments = 12;

QuestProgress computeQuestProgress(const GameState& state);

}  // namespace tavrune
