#pragma once

// What the character screens (the roster and the character sheet) show, as
// plain values derived from the character records, the published game state
// and the installed campaigns. The window only lays these values out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/campaign.h"
#include "models/character.h"
#include "models/game_state.h"

namespace tavrune {

// --- Chapters

// Label of a chapter on a progress card: "CHAPTER n" from the first run of
// digits (leading zeros dropped; the run itself when it does not fit a 64-bit
// number), else the chapter with "_" as spaces in upper case. An empty chapter
// counts as "chapter_01".
std::string chapterLabel(std::string_view chapter);

// The chapter in which to resume a progress record: the first whose path or id
// equals currentChapter, else the campaign's first; none without chapters.
std::optional<ChapterManifest> resolveTargetChapter(const CampaignManifest& campaign,
                                                    std::string_view currentChapter);

// The chapter in which the roster starts a chosen character: the chapter of its
// progress record in the campaign when that names one, else the first chapter;
// none when the campaign has no chapters.
std::optional<ChapterManifest> selectionChapter(const CampaignManifest& campaign,
                                                const Protagonist& character);

// --- Roster

// The roster of a campaign: its default hero first, then the saved
// characters, unless a saved character has the hero's roster key.
std::vector<Protagonist> rosterFor(std::vector<Protagonist> saved,
                                   const std::optional<Protagonist>& hero);

// "AC 12  •  STR 14  •  DEX 11  •  INT 9" for a roster card.
std::string rosterStatsLine(const Protagonist& character);

// The progress record with the greatest last-played time (compared as text; a
// missing time counts as empty; the first of equal ones); null without records.
const OrderedMap<CampaignProgressRecord>::Entry* latestProgress(const Protagonist& character);

// --- Picture references

// Turns a picture reference formed by the character screens into one that
// names its base explicitly, so that nothing is looked up in the process's
// working folder. Network addresses, asset keys and absolute paths stay as
// they are; "characters/…" lies in {documents}/Tavrune; any other relative
// reference lies in the campaign's folder, or names nothing ("") without a
// campaign.
std::string resolvePictureReference(std::string_view reference, const CampaignManifest* campaign,
                                    const std::filesystem::path& documentsDir);

// The cover picture of one chapter of a campaign: {path}/{chapter}/cover.jpg.
std::string chapterCover(const CampaignManifest& campaign, std::string_view chapter);

// Background picture of a roster card: the cover of the chapter the character
// played last (or chapter_01), in that campaign or the roster's campaign; ""
// when there is no campaign to take it from.
std::string rosterCardBackground(const Protagonist& character,
                                 const CampaignManifest* rosterCampaign,
                                 const std::vector<CampaignManifest>& installed,
                                 const std::filesystem::path& documentsDir);

// --- Character sheet

// The character a sheet shows: the one being played when its name matches the
// given one's ignoring case (it has the latest values), else the given one;
// the one being played when none is given; none when there is no character.
std::optional<Protagonist> shownCharacter(const std::optional<Protagonist>& given,
                                          const GameState& state);

// Where a sheet's hit points, money and inventory come from, in this order.
enum class VitalsSource {
  Live,           // the game being played with this very character
  SheetCampaign,  // the character's progress in the sheet's campaign
  NoProgress,     // a character that has never played: its stored values
  LatestPlay,     // the progress record played last
};

struct SheetVitals {
  VitalsSource source = VitalsSource::NoProgress;
  std::int64_t currentHp = 0;
  std::int64_t maxHp = 0;
  // current / max held between 0 and 1; 1 when the maximum is below 1.
  double healthRatio = 1.0;
  std::int64_t wealth = 0;
  std::vector<InventoryItem> inventory;

  // Below 0.3 the hit points are shown in red.
  bool lowHealth() const { return healthRatio < 0.3; }
};

// sheetCampaign is the given campaign or the game's; startCampaign is only the
// given one (its starting wealth is a new character's money).
SheetVitals sheetVitals(const Protagonist& shown, const GameState& state,
                        const CampaignManifest* sheetCampaign,
                        const CampaignManifest* startCampaign);

// "+2", "+0", "-1".
std::string modifierText(std::int64_t modifier);
// "+3"; a negative bonus is shown as "+0".
std::string skillBonusText(std::int64_t bonus);

struct InventoryRow {
  std::string name;
  std::string description;
  double weight = 1.0;
  std::string weightText;  // "2.5 lbs"; empty when the weight is not above 0
  std::string picture;     // a reference for the image loader; "" shows the fallback
  std::int64_t qty = 1;
  std::string qtyText;  // "x3"; empty for a single item
};

InventoryRow inventoryRow(const InventoryItem& item, const CampaignManifest* sheetCampaign,
                          std::string_view characterName,
                          const std::filesystem::path& documentsDir);

// "Moves: 12  •  Score: 150  •  🪙 40".
std::string campaignStatsLine(std::int64_t moves, std::int64_t score, std::string_view currency,
                              std::int64_t wealth);

// One card of "CAMPAIGNS IN PROGRESS".
struct ProgressCard {
  std::string campaignId;
  std::optional<CampaignManifest> campaign;  // the installed campaign, when there is one
  std::string title;
  std::string badge;  // the chapter label, or "UNINSTALLED"
  std::string lastPlayed;
  std::string locationName;
  std::string statsLine;
  std::string picture;
  std::string currentChapter;  // as stored, possibly empty

  bool installed() const { return campaign.has_value(); }
};

// The cards of the character's unfinished campaigns, in the character's order.
std::vector<ProgressCard> progressCards(const Protagonist& character,
                                        const std::vector<CampaignManifest>& installed,
                                        const std::filesystem::path& documentsDir);

// One card of "COMPLETION LOG".
struct CompletionCard {
  std::string title;
  std::string completedAt;
  std::string locationName;
  std::string statsLine;
  std::string picture;
};

std::vector<CompletionCard> completionCards(const Protagonist& character,
                                            const std::vector<CampaignManifest>& installed,
                                            const std::filesystem::path& documentsDir);

}  // namespace tavrune
