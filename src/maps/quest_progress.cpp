/*
 * Works out the progress sheet from a game state in one pass: headings first, then the tally of
 * required milestones, then the cards. A milestone counts as accomplished when the player flag of
 * the same name is true, and both the tally and makeCard ask flagIsTrue for that, so they cannot
 * disagree.
 */
#include "maps/quest_progress.h"

#include "models/json_helpers.h"

namespace tavrune {

namespace {

constexpr const char* kAccomplished = "Milestone accomplished.";
constexpr const char* kPending = "Pending discovery.";

// Missing player state, an unset flag and a flag set to false all read as not done.
bool flagIsTrue(const OrderedMap<bool>* flags, std::string_view name) {
  if (flags == nullptr) return false;
  const bool* value = flags->find(name);
  return value != nullptr && *value;
}

// A null meta stands for a flag without a milestone: such a card is never secret, so it is always
// revealed and takes its title from the key.
MilestoneCard makeCard(const std::string& key, const MilestoneMetadata* meta,
                       const OrderedMap<bool>* flags, const std::string& currentNodeId) {
  MilestoneCard card;
  card.key = key;
  card.done = flagIsTrue(flags, key);
  card.secret = meta != nullptr && meta->isSecret;
  card.revealed = !card.secret || card.done;
  // A secret shows itself while the player stands on its discovery node, or
  // once its discovery flag is set.
  if (!card.revealed) {
    // meta cannot be null here, because only a card with metadata can be secret and so unrevealed.
    card.revealed = (meta->discoveredNode && *meta->discoveredNode == currentNodeId) ||
                    (meta->discoveredFlag && flagIsTrue(flags, *meta->discoveredFlag));
  }

  const char* fallbackText = card.done ? kAccomplished : kPending;
  if (meta == nullptr) {
    card.title = readableId(key);
    card.text = fallbackText;
  } else if (card.revealed) {
    card.title = meta->title;
    card.text = meta->description.empty() ? fallbackText : meta->description;
  } else {
    card.title = "??? (Hidden Secret)";
    card.text = "Explore the world to uncover this secret objective.";
  }

  // The order matters: an accomplished secret gets Completed, and Secret is left for cards that
  // are neither done nor revealed.
  if (card.done)
    card.badge = MilestoneBadge::Completed;
  else if (card.revealed && (meta == nullptr || meta->isRequired))
    card.badge = MilestoneBadge::Required;
  else if (card.revealed)
    card.badge = MilestoneBadge::Optional;
  else
    card.badge = MilestoneBadge::Secret;
  return card;
}

}  // namespace

QuestProgress computeQuestProgress(const GameState& state) {
  QuestProgress progress;
  const OrderedMap<bool>* flags = state.playerState ? &state.playerState->flags : nullptr;

  if (state.activeCampaign) progress.campaignTitle = state.activeCampaign->title;
  if (state.activeChapter) progress.chapterNumber = state.activeChapter->number;
  if (state.story) {
    progress.chapterTitle = state.story->chapterTitle;
  } else if (state.activeChapter) {
    progress.chapterTitle = "Chapter " + std::to_string(state.activeChapter->number) + ": " +
                            state.activeChapter->title;
  } else {
    progress.chapterTitle = "The Warded Threshold";
  }

  if (state.story) {
    for (const auto& [id, milestone] : state.story->milestones) {
      if (!milestone.isRequired) continue;
      ++progress.requiredCount;
      if (flagIsTrue(flags, id)) ++progress.achievedCount;
    }
  }
  // Without required milestones the share and percent stay 0 and nothing is divided by zero. With
  // 2 of 3 achieved the percent is 200 / 3 = 66.
  if (progress.requiredCount > 0) {
    progress.share =
        static_cast<double>(progress.achievedCount) / static_cast<double>(progress.requiredCount);
    progress.percent = static_cast<int>(progress.achievedCount * 100 / progress.requiredCount);
  }

  // Every milestone in story order, then every flag that has no milestone.
  if (state.story) {
    for (const auto& [id, milestone] : state.story->milestones)
      progress.cards.push_back(makeCard(id, &milestone, flags, state.currentNodeId));
  }
  if (flags != nullptr) {
    // Flags set to false get a card too, shown as pending. These cards carry the Required badge
    // when pending but do not enter requiredCount, which covers story milestones only.
    for (const auto& entry : *flags) {
      if (state.story && state.story->milestones.contains(entry.first)) continue;
      progress.cards.push_back(makeCard(entry.first, nullptr, flags, state.currentNodeId));
    }
  }
  return progress;
}

}  // namespace tavrune
