#pragma once

// The persistent hero (Protagonist), its parts, its saved per-campaign
// progress and completion log, and the engine's working PlayerState.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/json_helpers.h"
#include "models/ordered_map.h"

namespace tavrune {

inline constexpr std::string_view kDefaultCurrencySymbol = "\U0001FA99";

// Current and maximum hit points; `current` is changed in place by actions.
struct Health {
  std::int64_t current = 10;
  std::int64_t max = 10;

  struct Patch {
    std::optional<std::int64_t> current;
  };
  static Health fromJson(const json::object& object);
  json::object toJson(json::storage_ptr storage = {}) const;
  Health copyWith(const Patch& patch = {}) const;
  friend bool operator==(const Health&, const Health&) = default;
};

// Current and maximum energy; `current` is changed in place by actions.
struct EnergyMeter {
  std::int64_t current = 0;
  std::int64_t max = 0;

  static EnergyMeter fromJson(const json::object& object);
  json::object toJson(json::storage_ptr storage = {}) const;
  // A separate, equal meter.
  EnergyMeter copyWith() const { return *this; }
  friend bool operator==(const EnergyMeter&, const EnergyMeter&) = default;
};

struct Attributes {
  std::int64_t strength = 10;
  std::int64_t dexterity = 10;
  std::int64_t constitution = 10;
  std::int64_t intelligence = 10;
  std::int64_t wisdom = 10;
  std::int64_t charisma = 10;

  static Attributes fromJson(const json::object& object);
  json::object toJson(json::storage_ptr storage = {}) const;
  // floor((score - 10) / 2) of the named attribute (full or short name, any case; 10 when unknown).
  std::int64_t getModifier(std::string_view name) const;
  // "STR" .. "CHA" -> score, in that order.
  std::vector<std::pair<std::string, std::int64_t>> toMap() const;
  friend bool operator==(const Attributes&, const Attributes&) = default;
};

struct Skills {
  std::int64_t sleightOfHand = 0;
  std::int64_t stealth = 0;
  std::int64_t perception = 0;
  std::int64_t athletics = 0;
  OrderedMap<std::int64_t> extraSkills;

  static Skills fromJson(const json::object& object);
  json::object toJson(json::storage_ptr storage = {}) const;
  // The four named skills match any case; extra skills match their exact key.
  std::int64_t getBonus(std::string_view name) const;
  // Display label -> bonus: the four named skills when not 0, then every extra skill.
  std::vector<std::pair<std::string, std::int64_t>> toMap() const;
  friend bool operator==(const Skills&, const Skills&) = default;
};

// One stack of an item in an inventory.
struct InventoryItem {
  std::string id;
  std::string name;
  std::string category = "quest";
  double weight = 1.0;
  std::int64_t value = 0;
  std::int64_t qty = 1;
  std::string description;
  std::string asset;

  static InventoryItem fromJson(const json::object& object);
  // Writes id, name, qty, description and asset only.
  json::object toJson(json::storage_ptr storage = {}) const;
  friend bool operator==(const InventoryItem&, const InventoryItem&) = default;
};

// A character's saved progress in one campaign.
struct CampaignProgressRecord {
  std::string currentChapter;
  std::string currentNodeId;
  std::vector<std::string> visitedNodeIds;
  std::int64_t wealth = 0;
  std::string currencySymbol{kDefaultCurrencySymbol};
  std::int64_t currentHp = 0;
  std::int64_t moves = 0;
  std::int64_t score = 0;
  std::vector<InventoryItem> inventory;
  OrderedMap<bool> flags;
  bool isCompleted = false;
  std::string lastLocationName;
  std::string lastSceneAsset;
  std::optional<std::string> lastPlayed;

  static CampaignProgressRecord fromJson(const json::object& object);
  json::object toJson(json::storage_ptr storage = {}) const;
  friend bool operator==(const CampaignProgressRecord&, const CampaignProgressRecord&) = default;
};

// One finished campaign in a character's log.
struct CampaignCompletionRecord {
  std::string campaignId;
  std::string campaignTitle;
  std::string currencySymbol{kDefaultCurrencySymbol};
  std::string completedAt;
  std::int64_t moves = 0;
  std::int64_t score = 0;
  std::int64_t wealth = 0;
  std::string finalLocationName;
  std::string finalSceneAsset;

  // `now` gives the time stamp used when the record has no completion time.
  static CampaignCompletionRecord fromJson(const json::object& object,
                                           const std::function<std::string()>& now = timeStampNow);
  json::object toJson(json::storage_ptr storage = {}) const;
  friend bool operator==(const CampaignCompletionRecord&,
                         const CampaignCompletionRecord&) = default;
};

// The persistent hero; its JSON form is the character file.
struct Protagonist {
  std::string name = "Adventurer";
  std::string characterClass = "Hero";
  std::string gender = "Unknown";
  std::int64_t level = 1;
  std::int64_t baseArmorClass = 10;
  Health health;
  EnergyMeter energy;
  Attributes attributes;
  Skills skills;
  std::string portraitAsset = "character.jpg";
  OrderedMap<CampaignProgressRecord> campaignProgress;
  std::vector<CampaignCompletionRecord> completionLogs;

  struct Patch {
    std::optional<Health> health;
    std::optional<EnergyMeter> energy;
    std::optional<std::string> portraitAsset;
    std::optional<OrderedMap<CampaignProgressRecord>> campaignProgress;
    std::optional<std::vector<CampaignCompletionRecord>> completionLogs;
  };

  static Protagonist fromJson(const json::object& object);
  // Reads a character document: the character object itself, or an object
  // whose "protagonist" member holds it. Throws JsonTypeError.
  static Protagonist fromDocument(std::string_view text);
  // The character document. Its memory, and that of every member, comes
  // from storage (the heap by default): a save builds it in an arena that is
  // dropped whole once the file is written.
  json::object toJson(json::storage_ptr storage = {}) const;
  Protagonist copyWith(const Patch& patch) const;
  // The portrait reference to load: a bare file name becomes an application asset.
  std::string effectivePortraitPath() const;
  friend bool operator==(const Protagonist&, const Protagonist&) = default;
};

// The engine's working record: the hero plus the money, inventory and flags of
// the current play. Changed in place by actions.
struct PlayerState {
  Protagonist protagonist;
  std::int64_t wealth = 0;
  std::vector<InventoryItem> inventory;
  OrderedMap<bool> flags;

  struct Patch {
    std::optional<Protagonist> protagonist;
  };

  // "protagonist" is required; a flag is true only for the JSON boolean true.
  static PlayerState fromJson(const json::object& object);
  json::object toJson() const;
  PlayerState copyWith(const Patch& patch = {}) const;
  friend bool operator==(const PlayerState&, const PlayerState&) = default;
};

}  // namespace tavrune
