/*
 * Derives the texts, numbers and picture references of the roster and the character sheet from
 * character records, installed campaigns and the game state. The card and row builders first look
 * for a matching campaign, then fill gaps in a record from it, and send their pictures through
 * resolvePictureReference as the last step. latestProgress decides which campaign counts as last
 * played, both for the roster background and for a sheet that has no closer source. Nothing is
 * kept between calls, but the entry latestProgress returns lives inside the character passed to
 * it.
 */
#include "state/character_presentation.h"

#include <algorithm>
#include <charconv>

#include "models/json_helpers.h"
#include "services/name_keys.h"
#include "text/unicode_case.h"

namespace tavrune {

namespace {

// Stands in for an empty saved chapter. It is also used as a folder name in cover paths, so
// changing it changes which picture files are asked for.
constexpr std::string_view kFirstChapter = "chapter_01";

// Lower-cases both names and compares the bytes. This is not full case folding: "STRASSE" and
// "straße" stay different names.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  return toLowerUnicode(a) == toLowerUnicode(b);
}

// The text with every "_" as a space, in upper case: an id as a heading.
std::string upperWords(std::string_view id) {
  std::string text(id);
  std::replace(text.begin(), text.end(), '_', ' ');
  return toUpperUnicode(text);
}

// The result points into installed, so it is valid only while that vector lives unchanged. With
// duplicate ids the first one wins; null means the campaign is not installed.
const CampaignManifest* installedById(const std::vector<CampaignManifest>& installed,
                                      std::string_view id) {
  const auto found = std::find_if(installed.begin(), installed.end(),
                                  [&](const CampaignManifest& c) { return c.id == id; });
  return found == installed.end() ? nullptr : &*found;
}

// A path that does not depend on the working folder: POSIX absolute, a drive
// ("C:/", "C:\") or a UNC share.
bool isAbsoluteReference(std::string_view reference) {
  return reference.starts_with("/") || reference.starts_with("\\\\") ||
         reference.find(":/") != std::string_view::npos ||
         reference.find(":\\") != std::string_view::npos;
}

bool isNetworkOrAsset(std::string_view reference) {
  return reference.starts_with("http://") || reference.starts_with("https://") ||
         reference.starts_with("assets/");
}

// A stored value below 1 is read as not set: a record with 0 for a character with 12 hit points
// gives 12, while a record with 5 gives 5.
std::int64_t storedHpWhenUnset(std::int64_t recordHp, const Protagonist& character) {
  return recordHp < 1 ? character.health.current : recordHp;
}

}  // namespace

std::string chapterLabel(std::string_view chapter) {
  if (chapter.empty()) chapter = kFirstChapter;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto first = std::find_if(chapter.begin(), chapter.end(), isDigit);
  if (first == chapter.end()) return upperWords(chapter);
  // Only the first run of digits counts: "part_07b2" gives the run "07" and the label "CHAPTER 7".
  const auto last = std::find_if_not(first, chapter.end(), isDigit);
  const std::string_view digits(&*first, static_cast<std::size_t>(last - first));
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // A run too long for 64 bits makes from_chars report an error. The digits are then shown as
  // written, leading zeros included.
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    return "CHAPTER " + std::string(digits);
  }
  return "CHAPTER " + std::to_string(number);
}

std::optional<ChapterManifest> resolveTargetChapter(const CampaignManifest& campaign,
                                                    std::string_view currentChapter) {
  if (campaign.chapters.empty()) return std::nullopt;
  for (const auto& chapter : campaign.chapters) {
    if (chapter.path == currentChapter || chapter.id == currentChapter) return chapter;
  }
  return campaign.chapters.front();
}

std::optional<ChapterManifest> selectionChapter(const CampaignManifest& campaign,
                                                const Protagonist& character) {
  if (campaign.chapters.empty()) return std::nullopt;
  const CampaignProgressRecord* record = character.campaignProgress.find(campaign.id);
  // An empty saved chapter is handled here, before the lookup, so it is never compared with the
  // paths and ids of the chapters.
  if (record == nullptr || record->currentChapter.empty()) return campaign.chapters.front();
  return resolveTargetChapter(campaign, record->currentChapter);
}

std::vector<Protagonist> rosterFor(std::vector<Protagonist> saved,
                                   const std::optional<Protagonist>& hero) {
  if (!hero) return saved;
  // Roster keys are compared, not names, so two spellings that rosterKey maps to one key count as
  // the same character. The saved version then stands for the hero, and the order of saved is
  // unchanged.
  const std::string heroKey = rosterKey(hero->name);
  const bool savedHasHero = std::any_of(saved.begin(), saved.end(), [&](const Protagonist& p) {
    return rosterKey(p.name) == heroKey;
  });
  if (savedHasHero) return saved;
  std::vector<Protagonist> roster;
  roster.reserve(saved.size() + 1);
  roster.push_back(*hero);
  // saved was taken by value, so its characters can be moved out instead of copied.
  std::move(saved.begin(), saved.end(), std::back_inserter(roster));
  return roster;
}

std::string rosterStatsLine(const Protagonist& character) {
  const auto& a = character.attributes;
  return "AC " + std::to_string(character.baseArmorClass) + "  \u2022  STR " +
         std::to_string(a.strength) + "  \u2022  DEX " + std::to_string(a.dexterity) +
         "  \u2022  INT " + std::to_string(a.intelligence);
}

const OrderedMap<CampaignProgressRecord>::Entry* latestProgress(const Protagonist& character) {
  const OrderedMap<CampaignProgressRecord>::Entry* latest = nullptr;
  for (const auto& entry : character.campaignProgress) {
    // The strict comparison keeps the earlier entry when times are equal. Text order matches time
    // order only if the stamps share one fixed-width format, since "9" ranks above "10" here.
    if (latest == nullptr ||
        entry.second.lastPlayed.value_or("") > latest->second.lastPlayed.value_or("")) {
      latest = &entry;
    }
  }
  return latest;
}

std::string resolvePictureReference(std::string_view reference, const CampaignManifest* campaign,
                                    const std::filesystem::path& documentsDir) {
  // This test comes before the relative cases, so a reference already joined to an absolute base
  // can pass through again without gaining a second one.
  if (reference.empty() || isNetworkOrAsset(reference) || isAbsoluteReference(reference)) {
    return std::string(reference);
  }
  if (reference.starts_with("characters/")) {
    // Joining to an empty folder would give the relative path "Tavrune/characters/…", which would
    // be looked up in the working folder.
    if (documentsDir.empty()) return {};
    return (documentsDir / "Tavrune").generic_string() + "/" + std::string(reference);
  }
  if (campaign == nullptr || campaign->path.empty()) return {};
  // Trailing slashes are dropped so that "/data/quest/" and "map.jpg" join as
  // "/data/quest/map.jpg" with a single slash.
  std::string base = campaign->path;
  while (base.ends_with('/')) base.pop_back();
  return base + "/" + std::string(reference);
}

std::string chapterCover(const CampaignManifest& campaign, std::string_view chapter) {
  return campaign.path + "/" + std::string(chapter) + "/cover.jpg";
}

std::string rosterCardBackground(const Protagonist& character,
                                 const CampaignManifest* rosterCampaign,
                                 const std::vector<CampaignManifest>& installed,
                                 const std::filesystem::path& documentsDir) {
  std::string campaignId = rosterCampaign != nullptr ? rosterCampaign->id : std::string();
  std::string chapter;
  if (const auto* latest = latestProgress(character)) {
    campaignId = latest->first;
    chapter = latest->second.currentChapter;
  }
  if (chapter.empty()) chapter = kFirstChapter;
  const CampaignManifest* campaign = installedById(installed, campaignId);
  // Only the campaign falls back here; the chapter stays the one from the latest record. If that
  // record says "chapter_03" and its campaign is not installed, the roster campaign's "chapter_03"
  // cover is used.
  if (campaign == nullptr) campaign = rosterCampaign;
  if (campaign == nullptr) return {};
  // chapterCover already starts with the campaign's path. The reference therefore passes through
  // unchanged only when that path is absolute or an asset key; a relative path would be prefixed
  // again.
  return resolvePictureReference(chapterCover(*campaign, chapter), campaign, documentsDir);
}

std::optional<Protagonist> shownCharacter(const std::optional<Protagonist>& given,
                                          const GameState& state) {
  const Protagonist* played = state.playerState ? &state.playerState->protagonist : nullptr;
  if (given) {
    if (played != nullptr && sameNameIgnoringCase(played->name, given->name)) return *played;
    return given;
  }
  if (played != nullptr) return *played;
  return std::nullopt;
}

SheetVitals sheetVitals(const Protagonist& shown, const GameState& state,
                        const CampaignManifest* sheetCampaign,
                        const CampaignManifest* startCampaign) {
  SheetVitals vitals;
  vitals.maxHp = shown.health.max;
  const CampaignProgressRecord* campaignRecord =
      sheetCampaign != nullptr ? shown.campaignProgress.find(sheetCampaign->id) : nullptr;

  // The names must match exactly here, unlike in shownCharacter. A character that shownCharacter
  // took from the game still matches, because it carries the game's own spelling. Live hit points
  // are used as they are, even at 0, without the rule for unset values.
  if (state.playerState && state.playerState->protagonist.name == shown.name) {
    vitals.source = VitalsSource::Live;
    vitals.currentHp = state.playerState->protagonist.health.current;
    vitals.wealth = state.playerState->wealth;
    vitals.inventory = state.playerState->inventory;
  } else if (campaignRecord != nullptr) {
    vitals.source = VitalsSource::SheetCampaign;
    vitals.currentHp = storedHpWhenUnset(campaignRecord->currentHp, shown);
    vitals.wealth = campaignRecord->wealth;
    vitals.inventory = campaignRecord->inventory;
  } else if (shown.campaignProgress.empty()) {
    // The inventory stays empty in this case, and the money is the start campaign's starting
    // wealth, or 0 without one.
    vitals.source = VitalsSource::NoProgress;
    vitals.currentHp = shown.health.current;
    vitals.wealth = startCampaign != nullptr ? startCampaign->startingWealth : 0;
  } else {
    // The progress list is not empty in this branch, so latestProgress cannot return null and may
    // be dereferenced. The branch must stay after the empty check.
    const auto& record = latestProgress(shown)->second;
    vitals.source = VitalsSource::LatestPlay;
    vitals.currentHp = storedHpWhenUnset(record.currentHp, shown);
    vitals.wealth = record.wealth;
    vitals.inventory = record.inventory;
  }

  // This guard keeps the division below from dividing by zero. Otherwise 5 of 20 gives 0.25, while
  // 25 of 20 is held at 1.0 and -3 of 20 at 0.0.
  if (vitals.maxHp < 1) {
    vitals.healthRatio = 1.0;
  } else {
    vitals.healthRatio = std::clamp(
        static_cast<double>(vitals.currentHp) / static_cast<double>(vitals.maxHp), 0.0, 1.0);
  }
  return vitals;
}

std::string modifierText(std::int64_t modifier) {
  return modifier >= 0 ? "+" + std::to_string(modifier) : std::to_string(modifier);
}

std::string skillBonusText(std::int64_t bonus) {
  return "+" + std::to_string(std::max<std::int64_t>(bonus, 0));
}

InventoryRow inventoryRow(const InventoryItem& item, const CampaignManifest* sheetCampaign,
                          std::string_view characterName,
                          const std::filesystem::path& documentsDir) {
  const CampaignItem* entry = nullptr;
  // The catalogue is searched by the item's id first and by its name only when the id finds
  // nothing. The entry then fills in whatever description, weight or picture the item lacks.
  if (sheetCampaign != nullptr) {
    entry = sheetCampaign->items.find(item.id);
    if (entry == nullptr) entry = sheetCampaign->items.find(item.name);
  }

  InventoryRow row;
  row.name = item.name.empty() ? readableId(item.id) : item.name;
  if (!item.description.empty()) {
    row.description = item.description;
  } else if (entry != nullptr) {
    row.description = entry->description;
  }
  // A weight of 0 or less counts as missing. Without a catalogue entry the row keeps its default
  // of 1.0, so a weight text appears; an entry with weight 0 leaves that text empty.
  if (item.weight > 0) {
    row.weight = item.weight;
  } else if (entry != nullptr) {
    row.weight = entry->weight;
  }
  if (row.weight > 0) row.weightText = formatReal(row.weight) + " lbs";
  row.qty = item.qty;
  if (item.qty > 1) row.qtyText = "x" + std::to_string(item.qty);

  const std::string_view asset = item.asset;
  std::string reference;
  // The item's own picture wins at once only if it names its base. A plain relative one such as
  // "sword.jpg" gives way to a catalogue picture and is used in the last branch when there is
  // none.
  if (!asset.empty() && (asset.starts_with("characters/") || asset.starts_with("assets/") ||
                         asset.starts_with("http") || isAbsoluteReference(asset))) {
    reference = item.asset;
  } else if (entry != nullptr && !entry->asset.empty() && sheetCampaign != nullptr) {
    std::string_view entryAsset = entry->asset;
    if (isNetworkOrAsset(entryAsset)) {
      // A catalogue picture that names a network address or an asset key is
      // not inside the campaign's folder.
      reference = entry->asset;
    } else {
      while (entryAsset.starts_with('/')) entryAsset.remove_prefix(1);
      // The entry's leading slashes were removed above because resolvePictureReference would take
      // "/items/a.jpg" for an absolute path. Under "/data/quest/" it becomes
      // "/data/quest/items/a.jpg".
      std::string base = sheetCampaign->path;
      while (base.ends_with('/')) base.pop_back();
      reference = base + "/" + std::string(entryAsset);
    }
  } else if (asset.empty()) {
    // With no picture from the item or the catalogue, a path is built from the character's name
    // and the item's id. Whether the file exists is not checked here.
    reference =
        "characters/" + itemSlug(characterName) + "/items/" + safeFileNamePart(item.id) + ".jpg";
  } else {
    reference = item.asset;
  }
  row.picture = resolvePictureReference(reference, sheetCampaign, documentsDir);
  return row;
}

std::string campaignStatsLine(std::int64_t moves, std::int64_t score, std::string_view currency,
                              std::int64_t wealth) {
  return "Moves: " + std::to_string(moves) + "  \u2022  Score: " + std::to_string(score) +
         "  \u2022  " + std::string(currency) + " " + std::to_string(wealth);
}

std::vector<ProgressCard> progressCards(const Protagonist& character,
                                        const std::vector<CampaignManifest>& installed,
                                        const std::filesystem::path& documentsDir) {
  std::vector<ProgressCard> cards;
  for (const auto& [key, record] : character.campaignProgress) {
    if (record.isCompleted) continue;
    ProgressCard card;
    card.campaignId = key;
    const CampaignManifest* campaign = installedById(installed, key);
    // The card holds its own copy of the manifest, so it does not depend on installed after the
    // call.
    if (campaign != nullptr) card.campaign = *campaign;
    card.title = campaign != nullptr ? campaign->title : upperWords(key);
    std::string currency = record.currencySymbol;
    if (currency.empty()) {
      currency =
          campaign != nullptr ? campaign->currencySymbol : std::string(kDefaultCurrencySymbol);
    }
    card.currentChapter = record.currentChapter;
    // The fallback chapter serves only the badge and the cover; card.currentChapter above keeps
    // the stored value, so an empty one can still be told apart.
    const std::string chapter =
        record.currentChapter.empty() ? std::string(kFirstChapter) : record.currentChapter;
    card.badge = campaign != nullptr ? chapterLabel(chapter) : "UNINSTALLED";
    card.lastPlayed = record.lastPlayed.value_or("");
    card.locationName = record.lastLocationName;
    card.statsLine = campaignStatsLine(record.moves, record.score, currency, record.wealth);
    // A card for a campaign that is not installed has no picture, even when the record names a
    // last scene.
    if (campaign != nullptr) {
      const std::string picture =
          record.lastSceneAsset.empty() ? chapterCover(*campaign, chapter) : record.lastSceneAsset;
      card.picture = resolvePictureReference(picture, campaign, documentsDir);
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

std::vector<CompletionCard> completionCards(const Protagonist& character,
                                            const std::vector<CampaignManifest>& installed,
                                            const std::filesystem::path& documentsDir) {
  std::vector<CompletionCard> cards;
  cards.reserve(character.completionLogs.size());
  for (const auto& record : character.completionLogs) {
    CompletionCard card;
    const CampaignManifest* campaign = installedById(installed, record.campaignId);
    // The title stored in the log comes first, so a finished campaign keeps its name after it is
    // uninstalled or renamed. The id in upper case is the last resort.
    if (!record.campaignTitle.empty()) {
      card.title = record.campaignTitle;
    } else if (campaign != nullptr) {
      card.title = campaign->title;
    } else {
      card.title = upperWords(record.campaignId);
    }
    std::string currency = record.currencySymbol;
    if (currency.empty()) {
      currency =
          campaign != nullptr ? campaign->currencySymbol : std::string(kDefaultCurrencySymbol);
    }
    card.completedAt = record.completedAt;
    card.locationName = record.finalLocationName;
    card.statsLine = campaignStatsLine(record.moves, record.score, currency, record.wealth);
    // Unlike on a progress card, a stored scene is resolved even without an installed campaign:
    // network, absolute and "characters/" references can still give a picture, while one relative
    // to the campaign's folder gives "".
    if (!record.finalSceneAsset.empty()) {
      card.picture = resolvePictureReference(record.finalSceneAsset, campaign, documentsDir);
    } else if (campaign != nullptr) {
      card.picture =
          resolvePictureReference(chapterCover(*campaign, kFirstChapter), campaign, documentsDir);
    }
    cards.push_back(std::move(card));
  }
  return cards;
}

}  // namespace tavrune
