/*
 * Converts the hero and the records inside it to and from JSON, and derives modifiers, bonuses,
 * labels and the portrait path from them. Reading starts at Protagonist or PlayerState and hands
 * each nested part to that part's own fromJson; an absent member falls back to a default, or to a
 * time stamp for a completion time, while PlayerState insists on its hero. Writing walks the same
 * tree, and from the hero downwards each level passes the same storage on, so the finished
 * document lives in one memory resource. Wrong types are handled member by member: some throw,
 * some are replaced or skipped.
 */
#include "models/character.h"

namespace tavrune {

namespace {

// Reads a strict list whose elements must all be objects.
template <class Record, class Read>
std::vector<Record> readObjectList(const json::object& object, std::string_view key, Read read) {
  // Stays empty when the key has no list, so callers cannot tell an absent list from an empty one.
  std::vector<Record> records;
  if (const json::array* list = readOptionalList(object, key)) {
    records.reserve(list->size());
    for (const auto& element : *list) {
      // One element of another type ends the whole read, with an error naming for example
      // "inventory[]"; no partial list is returned, and the get_object call below relies on this
      // check.
      if (!element.is_object()) throwTypeError(std::string(key) + "[]", "an object", element);
      records.push_back(read(element.get_object()));
    }
  }
  return records;
}

// A nested record that must be an object; an empty object when absent.
template <class Record>
Record readNested(const json::object& object, std::string_view key) {
  if (const json::object* nested = readOptionalObject(object, key))
    return Record::fromJson(*nested);
  // Reading an empty object leaves the defaults to the part's own fromJson: a hero without
  // "health" gets 10 of 10, one without "energy" gets 0 of 0.
  return Record::fromJson(json::object());
}

// Looks a text key up under its snake-case name, then under its camel-case name.
std::string readTextEither(const json::object& object, std::string_view snake,
                           std::string_view camel, std::string_view fallback) {
  // The camel-case key is consulted only when the snake-case one is not found, so snake case wins
  // in an object that holds both.
  if (member(object, snake) != nullptr) return readStrictText(object, snake, fallback);
  return readStrictText(object, camel, fallback);
}

// Each item is built in the same storage as the array. Boost.JSON moves a value into a container
// only when both use the same memory resource; with different ones, emplace_back would copy every
// item.
json::array toJsonArray(const std::vector<InventoryItem>& items, json::storage_ptr storage = {}) {
  json::array out(storage);
  out.reserve(items.size());
  for (const auto& item : items) out.emplace_back(item.toJson(storage));
  return out;
}

// The members come out in the map's iteration order, because a Boost.JSON object keeps insertion
// order.
json::object toJsonObject(const OrderedMap<bool>& flags, json::storage_ptr storage = {}) {
  json::object out(std::move(storage));
  out.reserve(flags.size());
  for (const auto& [key, value] : flags) out[key] = value;
  return out;
}

}  // namespace

// --- Health and energy

Health Health::fromJson(const json::object& object) {
  // The initializer is positional and depends on Health declaring current before max. The two are
  // read independently: {"max": 25} gives 10 of 25.
  return {readStrictInteger(object, "current", 10), readStrictInteger(object, "max", 10)};
}

json::object Health::toJson(json::storage_ptr storage) const {
  return json::object({{"current", current}, {"max", max}}, std::move(storage));
}

// Only current can be patched; max is carried over. The test is whether the patch holds a value,
// so a patch of 0 on 7 of 10 gives 0 of 10 and does not count as "no change".
Health Health::copyWith(const Patch& patch) const {
  return {patch.current.value_or(current), max};
}

EnergyMeter EnergyMeter::fromJson(const json::object& object) {
  return {readStrictInteger(object, "current", 0), readStrictInteger(object, "max", 0)};
}

json::object EnergyMeter::toJson(json::storage_ptr storage) const {
  return json::object({{"current", current}, {"max", max}}, std::move(storage));
}

// --- Attributes

Attributes Attributes::fromJson(const json::object& object) {
  Attributes attributes;
  attributes.strength = readStrictInteger(object, "strength", 10);
  attributes.dexterity = readStrictInteger(object, "dexterity", 10);
  attributes.constitution = readStrictInteger(object, "constitution", 10);
  attributes.intelligence = readStrictInteger(object, "intelligence", 10);
  attributes.wisdom = readStrictInteger(object, "wisdom", 10);
  attributes.charisma = readStrictInteger(object, "charisma", 10);
  return attributes;
}

json::object Attributes::toJson(json::storage_ptr storage) const {
  return json::object({{"strength", strength},
                       {"dexterity", dexterity},
                       {"constitution", constitution},
                       {"intelligence", intelligence},
                       {"wisdom", wisdom},
                       {"charisma", charisma}},
                      std::move(storage));
}

// The lower-cased name selects a score, and the modifier is computed once at the end. Score 15
// gives 7 - 5 = 2, score 7 gives 3 - 5 = -2, and an unknown name keeps 10 and so gives 0.
std::int64_t Attributes::getModifier(std::string_view name) const {
  const std::string lower = toLowerAscii(name);
  std::int64_t score = 10;
  if (lower == "strength" || lower == "str") {
    score = strength;
  } else if (lower == "dexterity" || lower == "dex") {
    score = dexterity;
  } else if (lower == "constitution" || lower == "con") {
    score = constitution;
  } else if (lower == "intelligence" || lower == "int") {
    score = intelligence;
  } else if (lower == "wisdom" || lower == "wis") {
    score = wisdom;
  } else if (lower == "charisma" || lower == "cha") {
    score = charisma;
  }
  // floor((score - 10) / 2) written so that no score can overflow: the
  // arithmetic shift rounds toward negative infinity.
  return (score >> 1) - 5;
}

// These labels are also names that getModifier accepts, so a caller can pass one straight back to
// it.
std::vector<std::pair<std::string, std::int64_t>> Attributes::toMap() const {
  return {{"STR", strength},     {"DEX", dexterity}, {"CON", constitution},
          {"INT", intelligence}, {"WIS", wisdom},    {"CHA", charisma}};
}

// --- Skills

namespace {
// Keys that Skills::fromJson keeps out of extraSkills. A new named skill must be added here as
// well as in fromJson, toJson, getBonus and toMap; without an entry here its bonus would be stored
// a second time as an extra.
constexpr std::string_view kNamedSkills[] = {"sleight_of_hand", "stealth", "perception",
                                             "athletics"};
}

// Reads the four named skills first, then goes over the whole object again and collects the other
// keys as extras. {"stealth": 2, "lockpicking": 3} sets stealth to 2 and adds one extra,
// "lockpicking", with 3.
Skills Skills::fromJson(const json::object& object) {
  Skills skills;
  skills.sleightOfHand = readStrictInteger(object, "sleight_of_hand", 0);
  skills.stealth = readStrictInteger(object, "stealth", 0);
  skills.perception = readStrictInteger(object, "perception", 0);
  skills.athletics = readStrictInteger(object, "athletics", 0);
  for (const auto& entry : object) {
    const std::string_view key = entry.key();
    bool named = false;
    for (auto skill : kNamedSkills) named = named || key == skill;
    if (named) continue;
    // An extra whose value is not a whole number is dropped without an error, since any unknown
    // key of the object ends up here.
    if (auto bonus = wholeNumber(entry.value()))
      skills.extraSkills.insertOrAssign(std::string(key), *bonus);
  }
  return skills;
}

json::object Skills::toJson(json::storage_ptr storage) const {
  json::object out({{"sleight_of_hand", sleightOfHand},
                    {"stealth", stealth},
                    {"perception", perception},
                    {"athletics", athletics}},
                   std::move(storage));
  // Assignment by key would let an extra called "stealth" overwrite the member written above;
  // fromJson prevents that by never storing a named key as an extra.
  for (const auto& [key, bonus] : extraSkills) out[key] = bonus;
  return out;
}

std::int64_t Skills::getBonus(std::string_view name) const {
  const std::string lower = toLowerAscii(name);
  if (lower == "sleight_of_hand") return sleightOfHand;
  if (lower == "stealth") return stealth;
  if (lower == "perception") return perception;
  if (lower == "athletics") return athletics;
  // Searches with the name as given, not the lower-cased copy, because fromJson stores extra keys
  // unchanged.
  const std::int64_t* extra = extraSkills.find(name);
  return extra != nullptr ? *extra : 0;
}

std::vector<std::pair<std::string, std::int64_t>> Skills::toMap() const {
  std::vector<std::pair<std::string, std::int64_t>> map;
  // A zero hides only the named skills. An extra with bonus 0 is still listed, under the label
  // readableId makes from its key.
  if (sleightOfHand != 0) map.emplace_back("Sleight of Hand", sleightOfHand);
  if (stealth != 0) map.emplace_back("Stealth", stealth);
  if (perception != 0) map.emplace_back("Perception", perception);
  if (athletics != 0) map.emplace_back("Athletics", athletics);
  for (const auto& [key, bonus] : extraSkills) map.emplace_back(readableId(key), bonus);
  return map;
}

// --- Inventory items

InventoryItem InventoryItem::fromJson(const json::object& object) {
  InventoryItem item;
  item.id = readTextForm(object, "id", "");
  item.name = readTextForm(object, "name", "");
  item.category = readStrictText(object, "category", "quest");
  item.weight = readStrictNumber(object, "weight", 1.0);
  item.value = readStrictInteger(object, "value", 0);
  // The quantity is read leniently: a whole number is taken directly, anything else goes through
  // its text form, and text that is no integer, such as "many", gives 1 instead of an error.
  const json::value* qty = member(object, "qty");
  if (qty == nullptr) {
    item.qty = 1;
  } else if (auto whole = wholeNumber(*qty)) {
    item.qty = *whole;
  } else {
    item.qty = parseIntegerText(readTextForm(object, "qty", "1")).value_or(1);
  }
  item.description = readStrictText(object, "description", "");
  item.asset = readStrictText(object, "asset", "");
  // A missing, placeholder or numeric name is replaced by the readable id.
  if (item.name.empty() || item.name == "Unknown Item" || parseIntegerText(item.name)) {
    // Needs the id, which is why it is read before this point. A name such as "42" is replaced
    // too, and an item with neither a usable name nor an id becomes "Quest Item".
    item.name = item.id.empty() ? "Quest Item" : readableId(item.id);
  }
  return item;
}

json::object InventoryItem::toJson(json::storage_ptr storage) const {
  // Built member by member into a table of the right size: every save writes
  // each item of the inventory.
  json::object out(std::move(storage));
  // Matches the five members below and should grow with them. Category, weight and value are not
  // written, so an item read back from this object has "quest", 1.0 and 0 for them.
  out.reserve(5);
  out.emplace("id", id);
  out.emplace("name", name);
  out.emplace("qty", qty);
  out.emplace("description", description);
  out.emplace("asset", asset);
  return out;
}

// --- Progress and completion records

CampaignProgressRecord CampaignProgressRecord::fromJson(const json::object& object) {
  CampaignProgressRecord record;
  record.currentChapter = readStrictText(object, "current_chapter", "");
  record.currentNodeId = readStrictText(object, "current_node_id", "");
  if (const json::array* visited = readOptionalList(object, "visited_node_ids")) {
    record.visitedNodeIds.reserve(visited->size());
    for (const auto& id : *visited) {
      // A string is taken as it is; an id of another type, such as a number, is turned into text
      // and kept, so an odd id does not make the record unreadable.
      record.visitedNodeIds.push_back(id.is_string() ? std::string(id.get_string()) : textForm(id));
    }
  }
  record.wealth = readStrictInteger(object, "wealth", 0);
  record.currencySymbol = readStrictText(object, "currency_symbol", kDefaultCurrencySymbol);
  record.currentHp = readStrictInteger(object, "current_hp", 0);
  record.moves = readStrictInteger(object, "moves", 0);
  record.score = readStrictInteger(object, "score", 0);
  record.inventory = readObjectList<InventoryItem>(object, "inventory", InventoryItem::fromJson);
  if (const json::object* flags = readOptionalObject(object, "flags")) {
    for (const auto& entry : *flags) {
      // Stricter than PlayerState::fromJson: a flag that is not a boolean stops the read here,
      // while there it becomes false.
      if (!entry.value().is_bool()) {
        throwTypeError("flags." + std::string(entry.key()), "a boolean", entry.value());
      }
      record.flags.insertOrAssign(std::string(entry.key()), entry.value().get_bool());
    }
  }
  record.isCompleted = readStrictBool(object, "is_completed", false);
  record.lastLocationName = readTextEither(object, "last_location_name", "lastLocationName", "");
  record.lastSceneAsset = readTextEither(object, "last_scene_asset", "lastSceneAsset", "");
  record.lastPlayed = readOptionalStrictText(object, "last_played");
  return record;
}

json::object CampaignProgressRecord::toJson(json::storage_ptr storage) const {
  json::object out(storage);
  // Eleven members that are written each time plus the three optional ones at the end.
  out.reserve(14);
  out["current_chapter"] = currentChapter;
  out["current_node_id"] = currentNodeId;
  json::array visited(storage);
  visited.reserve(visitedNodeIds.size());
  for (const auto& id : visitedNodeIds) visited.emplace_back(id);
  out["visited_node_ids"] = std::move(visited);
  out["wealth"] = wealth;
  out["currency_symbol"] = currencySymbol;
  out["current_hp"] = currentHp;
  out["moves"] = moves;
  out["score"] = score;
  // From here storage is still needed, so it is passed as a copy; moving it earlier would leave
  // later members on the default resource.
  out["inventory"] = toJsonArray(inventory, storage);
  out["flags"] = toJsonObject(flags, storage);
  out["is_completed"] = isCompleted;
  // Leaving out an empty text loses nothing, because fromJson gives "" for an absent one.
  // lastPlayed is tested for presence instead, so an empty but present stamp is written.
  if (!lastLocationName.empty()) out["last_location_name"] = lastLocationName;
  if (!lastSceneAsset.empty()) out["last_scene_asset"] = lastSceneAsset;
  if (lastPlayed) out["last_played"] = *lastPlayed;
  return out;
}

CampaignCompletionRecord CampaignCompletionRecord::fromJson(
    const json::object& object, const std::function<std::string()>& now) {
  CampaignCompletionRecord record;
  record.campaignId = readTextEither(object, "campaign_id", "campaignId", "");
  record.campaignTitle = readTextEither(object, "campaign_title", "campaignTitle", "");
  record.currencySymbol =
      readTextEither(object, "currency_symbol", "currencySymbol", kDefaultCurrencySymbol);
  // Both spellings are checked before a stamp is made, so a stored completion time is never
  // replaced by the time of loading.
  if (member(object, "completed_at") != nullptr || member(object, "completedAt") != nullptr) {
    record.completedAt = readTextEither(object, "completed_at", "completedAt", "");
  } else {
    // An empty function is accepted as well and falls back to timeStampNow.
    record.completedAt = now ? now() : timeStampNow();
  }
  record.moves = readStrictInteger(object, "moves", 0);
  record.score = readStrictInteger(object, "score", 0);
  record.wealth = readStrictInteger(object, "wealth", 0);
  record.finalLocationName = readTextEither(object, "final_location_name", "finalLocationName", "");
  record.finalSceneAsset = readTextEither(object, "final_scene_asset", "finalSceneAsset", "");
  return record;
}

json::object CampaignCompletionRecord::toJson(json::storage_ptr storage) const {
  json::object out(std::move(storage));
  // Seven fixed members plus the two optional final ones.
  out.reserve(9);
  out["campaign_id"] = campaignId;
  out["campaign_title"] = campaignTitle;
  out["currency_symbol"] = currencySymbol;
  out["completed_at"] = completedAt;
  out["moves"] = moves;
  out["score"] = score;
  out["wealth"] = wealth;
  if (!finalLocationName.empty()) out["final_location_name"] = finalLocationName;
  if (!finalSceneAsset.empty()) out["final_scene_asset"] = finalSceneAsset;
  return out;
}

// --- Protagonist

Protagonist Protagonist::fromJson(const json::object& object) {
  Protagonist hero;
  hero.name = readStrictText(object, "name", "Adventurer");
  hero.characterClass = readStrictText(object, "class", "Hero");
  hero.gender = readStrictText(object, "gender", "Unknown");
  hero.level = readStrictInteger(object, "level", 1);
  hero.baseArmorClass = readStrictInteger(object, "base_armor_class", 10);
  hero.health = readNested<Health>(object, "health");
  hero.energy = readNested<EnergyMeter>(object, "energy");
  hero.attributes = readNested<Attributes>(object, "attributes");
  hero.skills = readNested<Skills>(object, "skills");
  hero.portraitAsset = readStrictText(object, "portrait_asset", "character.jpg");
  if (const json::object* progress = readOptionalObject(object, "campaign_progress")) {
    for (const auto& entry : *progress) {
      // A single malformed record fails the whole hero, and the error names the campaign key it
      // was found under.
      if (!entry.value().is_object()) {
        throwTypeError("campaign_progress." + std::string(entry.key()), "an object", entry.value());
      }
      hero.campaignProgress.insertOrAssign(
          std::string(entry.key()), CampaignProgressRecord::fromJson(entry.value().get_object()));
    }
  }
  // The lambda is needed because CampaignCompletionRecord::fromJson has a second parameter; its
  // default argument is lost when the function is passed as a pointer, and readObjectList calls
  // its reader with one argument.
  hero.completionLogs = readObjectList<CampaignCompletionRecord>(
      object, "completion_logs",
      [](const json::object& log) { return CampaignCompletionRecord::fromJson(log); });
  return hero;
}

// Accepts both layouts, so the output of Protagonist::toJson and that of PlayerState::toJson,
// which nests the hero under "protagonist", can each be read as a character. A "protagonist"
// member that is not an object is an error and does not fall back to the outer object.
Protagonist Protagonist::fromDocument(std::string_view text) {
  const json::object document = parseJsonObject(text);
  if (const json::value* inner = member(document, "protagonist")) {
    if (!inner->is_object()) throwTypeError("protagonist", "an object", *inner);
    return fromJson(inner->get_object());
  }
  return fromJson(document);
}

json::object Protagonist::toJson(json::storage_ptr storage) const {
  json::object out(storage);
  out.reserve(12);
  out["name"] = name;
  out["class"] = characterClass;
  out["gender"] = gender;
  out["level"] = level;
  out["base_armor_class"] = baseArmorClass;
  out["health"] = health.toJson(storage);
  out["energy"] = energy.toJson(storage);
  out["attributes"] = attributes.toJson(storage);
  out["skills"] = skills.toJson(storage);
  out["portrait_asset"] = portraitAsset;
  json::object progress(storage);
  progress.reserve(campaignProgress.size());
  // Each record is built in the document's own storage, so placing it in the table is a move and
  // not a deep copy.
  for (const auto& [id, record] : campaignProgress) progress[id] = record.toJson(storage);
  out["campaign_progress"] = std::move(progress);
  json::array logs(storage);
  logs.reserve(completionLogs.size());
  for (const auto& log : completionLogs) logs.emplace_back(log.toJson(storage));
  out["completion_logs"] = std::move(logs);
  return out;
}

// Starts from a full copy and replaces the parts the patch holds. Presence counts, not content: an
// empty completionLogs vector in the patch clears the log, an absent one keeps it.
Protagonist Protagonist::copyWith(const Patch& patch) const {
  Protagonist copy = *this;
  if (patch.health) copy.health = *patch.health;
  if (patch.energy) copy.energy = *patch.energy;
  if (patch.portraitAsset) copy.portraitAsset = *patch.portraitAsset;
  if (patch.campaignProgress) copy.campaignProgress = *patch.campaignProgress;
  if (patch.completionLogs) copy.completionLogs = *patch.completionLogs;
  return copy;
}

std::string Protagonist::effectivePortraitPath() const {
  const std::string_view portrait = portraitAsset;
  if (portrait.empty()) return "assets/characters/character.jpg";
  if (portrait.starts_with("assets/") || portrait.starts_with("http://") ||
      portrait.starts_with("https://") || portrait.starts_with("/")) {
    return portraitAsset;
  }
  // A slash anywhere marks the reference as a path, so "pics/elf.png" is returned unchanged, as is
  // a drive path such as "C:\elf.png".
  if (portrait.find(":/") != std::string_view::npos ||
      portrait.find(":\\") != std::string_view::npos ||
      portrait.find('/') != std::string_view::npos) {
    return portraitAsset;
  }
  // Only a bare file name gets here: "elf.png" becomes "assets/characters/elf.png".
  return "assets/characters/" + portraitAsset;
}

// --- Player state

PlayerState PlayerState::fromJson(const json::object& object) {
  PlayerState state;
  const json::value* protagonist = member(object, "protagonist");
  // The one required member: defaulting it would silently swap a missing hero for a fresh
  // "Adventurer".
  if (protagonist == nullptr) throw JsonTypeError("\"protagonist\" must be an object, not absent");
  if (!protagonist->is_object()) throwTypeError("protagonist", "an object", *protagonist);
  state.protagonist = Protagonist::fromJson(protagonist->get_object());
  state.wealth = readStrictInteger(object, "wealth", 0);
  state.inventory = readObjectList<InventoryItem>(object, "inventory", InventoryItem::fromJson);
  if (const json::object* flags = readOptionalObject(object, "flags")) {
    for (const auto& entry : *flags) {
      // The key is kept even when its value is not a boolean; 1 or "true" is stored as false.
      const bool isTrue = entry.value().is_bool() && entry.value().get_bool();
      state.flags.insertOrAssign(std::string(entry.key()), isTrue);
    }
  }
  return state;
}

json::object PlayerState::toJson() const {
  json::object out;
  // No storage is passed, so this document is built on the default memory resource, unlike a hero
  // written with an explicit one.
  out["protagonist"] = protagonist.toJson();
  out["wealth"] = wealth;
  out["inventory"] = toJsonArray(inventory);
  out["flags"] = toJsonObject(flags);
  return out;
}

// Wealth, inventory and flags are carried over as copies, so later in-place changes to the result
// do not reach this state.
PlayerState PlayerState::copyWith(const Patch& patch) const {
  PlayerState copy = *this;
  if (patch.protagonist) copy.protagonist = *patch.protagonist;
  return copy;
}

}  // namespace tavrune
