/*
 * Turns a manifest and the game state into what a library card shows and does. libraryCardAction
 * chooses between roster and resume; for a resume it asks libraryResumeChapter, which falls back
 * to cardFirstChapter, so a resume always carries a chapter. Nothing is kept between calls.
 */
#include "state/campaign_library.h"

namespace tavrune {

std::string chapterBadgeText(std::size_t installedChapters, std::size_t totalChapters) {
  if (totalChapters < 2) return std::to_string(installedChapters) + " Chapter";
  return std::to_string(installedChapters) + " of " + std::to_string(totalChapters) + " Chapters";
}

std::string chapterBadgeText(const CampaignManifest& manifest) {
  return chapterBadgeText(manifest.installedChapters().size(), manifest.chapters.size());
}

ChapterManifest cardFirstChapter(const CampaignManifest& manifest) {
  const auto installed = manifest.installedChapters();
  if (!installed.empty()) return installed.front();
  return ChapterManifest{.id = "ch_01", .number = 1, .title = "Introduction", .path = "chapter_01"};
}

ChapterManifest libraryResumeChapter(const CampaignManifest& manifest,
                                     const Protagonist& character) {
  const CampaignProgressRecord* record = character.campaignProgress.find(manifest.id);
  if (record != nullptr && !record->currentChapter.empty()) {
    for (const auto& chapter : manifest.chapters) {
      // The saved value may be a path or an id. The search covers all chapters of the manifest,
      // not just those from installedChapters().
      if (chapter.path == record->currentChapter || chapter.id == record->currentChapter) {
        return chapter;
      }
    }
  }
  return cardFirstChapter(manifest);
}

LibraryCardAction libraryCardAction(const CampaignManifest& card, const GameState& state,
                                    const std::optional<Protagonist>& shown) {
  std::optional<Protagonist> character = shown;
  if (!character && state.playerState) character = state.playerState->protagonist;
  const bool lastPlayed = state.activeCampaign && state.activeCampaign->id == card.id;
  if (!lastPlayed || !character) {
    // The roster receives shown, not character, so the player's protagonist picked up above is not
    // passed on when no character was given.
    return {.kind = LibraryCardAction::Kind::OpenRoster, .character = shown};
  }
  return {.kind = LibraryCardAction::Kind::Resume,
          .character = character,
          .chapter = libraryResumeChapter(card, *character)};
}

}  // namespace tavrune
