#pragma once

// What the campaign library decides without a screen: the chapter badge of a
// card and what pressing a card does (open the roster, or resume the
// campaign last played in this run in its saved chapter).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "models/campaign.h"
#include "models/character.h"
#include "models/game_state.h"

namespace tavrune {

// "{n} Chapter" when the campaign has fewer than two chapters, otherwise
// "{n} of {total} Chapters".
std::string chapterBadgeText(std::size_t installedChapters, std::size_t totalChapters);
// The badge of a manifest: its installed chapters (the file system is looked
// at) against all its chapters.
std::string chapterBadgeText(const CampaignManifest& manifest);

// The first installed chapter, or when there is none (a manifest without
// chapters) the default chapter "ch_01", number 1, "Introduction", "chapter_01".
ChapterManifest cardFirstChapter(const CampaignManifest& manifest);

// The chapter in which the character resumes the campaign: the first chapter
// whose path or id equals the saved current chapter; the card's first
// chapter when nothing is saved or nothing matches.
ChapterManifest libraryResumeChapter(const CampaignManifest& manifest,
                                     const Protagonist& character);

// What pressing a campaign card does.
struct LibraryCardAction {
  enum class Kind { OpenRoster, Resume };
  Kind kind = Kind::OpenRoster;
  // OpenRoster: the character handed to the roster (the shown character, or none).
  // Resume: the character who resumes.
  std::optional<Protagonist> character;
  // Resume only: the chapter to start.
  ChapterManifest chapter;
};

// The card of the campaign last played in this run (same id as the state's
// active campaign), with a character (the shown one, else the player's),
// resumes at once; every other card, or no character, opens the roster.
LibraryCardAction libraryCardAction(const CampaignManifest& card, const GameState& state,
                                    const std::optional<Protagonist>& shown);

}  // namespace tavrune
