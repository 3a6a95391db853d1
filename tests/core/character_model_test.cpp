/*
 * Covers the character models as values that are read from JSON, queried or copied, and written
 * back. Missing keys take defaults, while a wrong type usually throws JsonTypeError; skills,
 * inventory items and player flags have more lenient rules of their own. Writers are compared as
 * serialized text, so key order and left-out keys count as much as the values. Several tests read
 * what a writer produced, which ties the fromJson and toJson of a type together: a key changed in
 * one has to be changed in the other.
 */
#include <gtest/gtest.h>

#include "models/character.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

TEST(ProtagonistReaderTest, EmptyObjectTakesEveryDefault) {
  const auto hero = Protagonist::fromJson(json::object());
  EXPECT_EQ(hero.name, "Adventurer");
  EXPECT_EQ(hero.characterClass, "Hero");
  EXPECT_EQ(hero.gender, "Unknown");
  EXPECT_EQ(hero.level, 1);
  EXPECT_EQ(hero.baseArmorClass, 10);
  EXPECT_EQ(hero.health, (Health{10, 10}));
  EXPECT_EQ(hero.energy, (EnergyMeter{0, 0}));
  // The reader's defaults have to agree with those of a default-constructed Attributes; a score of
  // 10 gives a modifier of 0.
  EXPECT_EQ(hero.attributes, Attributes{});
  EXPECT_EQ(hero.attributes.charisma, 10);
  EXPECT_EQ(hero.skills.stealth, 0);
  EXPECT_EQ(hero.portraitAsset, "character.jpg");
  EXPECT_TRUE(hero.campaignProgress.empty());
  EXPECT_TRUE(hero.completionLogs.empty());
}

TEST(ProtagonistReaderTest, WrongTypesRejectTheCharacter) {
  // Each document holds a single fault, some of them nested inside a progress record, and one
  // fault anywhere rejects the whole character. A level of 2.0 fails although its value is whole,
  // because JSON keeps it as a floating-point number.
  const char* rejected[] = {
      R"({"level": 2.0})",
      R"({"name": 5})",
      R"({"health": []})",
      R"({"health": {"max": "10"}})",
      R"({"attributes": {"strength": 1.5}})",
      R"({"skills": {"stealth": "2"}})",
      R"({"campaign_progress": {"c": 1}})",
      R"({"campaign_progress": {"c": {"flags": {"a": 1}}}})",
      R"({"campaign_progress": {"c": {"inventory": ["key"]}}})",
      R"({"campaign_progress": {"c": {"visited_node_ids": "a"}}})",
      R"({"completion_logs": {}})",
      R"({"completion_logs": [3]})",
      R"({"completion_logs": [{"moves": "3"}]})",
  };
  for (const char* text : rejected)
    EXPECT_THROW(Protagonist::fromJson(parseObject(text)), JsonTypeError) << text;
}

// The text deliberately has "zeta" before "alpha" and flag "b" before "a", so a container that
// sorts its keys would fail. The alpha record lacks last_location_name and last_played, so the
// writer must leave those keys out instead of writing empty ones.
TEST(ProtagonistWriterTest, RoundTripKeepsKeyOrderAndContent) {
  const std::string text =
      R"({"name":"Mira","class":"Rogue","gender":"Female","level":3,"base_armor_class":14,)"
      R"("health":{"current":7,"max":12},"energy":{"current":2,"max":5},)"
      R"("attributes":{"strength":8,"dexterity":16,"constitution":12,"intelligence":11,"wisdom":9,"charisma":14},)"
      R"("skills":{"sleight_of_hand":2,"stealth":3,"perception":1,"athletics":0,"arcana":2},)"
      R"("portrait_asset":"mira.jpg","campaign_progress":{"zeta":{"current_chapter":"chapter_01",)"
      R"("current_node_id":"hall","visited_node_ids":["start","hall"],"wealth":5,"currency_symbol":"g",)"
      R"("current_hp":7,"moves":2,"score":50,"inventory":[{"id":"key","name":"Key","qty":1,"description":"",)"
      R"("asset":""}],"flags":{"b":true,"a":false},"is_completed":false,"last_location_name":"Hall",)"
      R"("last_played":"2026-01-02T03:04:05.000"},"alpha":{"current_chapter":"","current_node_id":"",)"
      R"("visited_node_ids":[],"wealth":0,"currency_symbol":"g","current_hp":0,"moves":0,"score":0,)"
      R"("inventory":[],"flags":{},"is_completed":true}},"completion_logs":[{"campaign_id":"alpha",)"
      R"("campaign_title":"Alpha","currency_symbol":"g","completed_at":"2026-01-01T00:00:00.000",)"
      R"("moves":9,"score":100,"wealth":3,"final_scene_asset":"end.jpg"}]})";
  const Protagonist hero = Protagonist::fromJson(parseObject(text));
  EXPECT_EQ(json::serialize(hero.toJson()), text);
  // A document built in an arena, as a save builds it, is the same document.
  json::monotonic_resource arena;
  // The document is a temporary that ends with this statement, before the arena does. A document
  // kept for longer would point into freed memory once the arena is gone.
  EXPECT_EQ(json::serialize(hero.toJson(&arena)), text);
}

TEST(ProtagonistTest, CopyWithReplacesOnlyGivenFields) {
  auto hero =
      Protagonist::fromJson(parseObject(R"({"name": "Ann", "health": {"current": 3, "max": 9}})"));
  // Only the fields named here change: the inner call sets current to 9 and keeps max at 9.
  // Designated initializers must follow the declaration order of the fields.
  const auto copy =
      hero.copyWith({.health = hero.health.copyWith({.current = 9}), .portraitAsset = "x.png"});
  EXPECT_EQ(copy.name, "Ann");
  EXPECT_EQ(copy.health, (Health{9, 9}));
  EXPECT_EQ(copy.portraitAsset, "x.png");
  // copyWith works on a copy, so the source still has its 3 points.
  EXPECT_EQ(hero.health.current, 3);
}

TEST(ProtagonistTest, EffectivePortraitPath) {
  struct Case {
    const char* portrait;
    const char* expected;
  };
  // A bare file name is placed under assets/characters/, and an empty one becomes the default
  // portrait there. In these cases a name containing a slash or a backslash is already a path or
  // an address and stays unchanged.
  const Case cases[] = {
      {"", "assets/characters/character.jpg"}, {"character.jpg", "assets/characters/character.jpg"},
      {"a.png", "assets/characters/a.png"},    {"assets/x/y.png", "assets/x/y.png"},
      {"https://h/p.png", "https://h/p.png"},  {"/home/u/p.png", "/home/u/p.png"},
      {"C:\\pics\\p.png", "C:\\pics\\p.png"},  {"C:/pics/p.png", "C:/pics/p.png"},
      {"portraits/p.png", "portraits/p.png"},
  };
  for (const auto& c : cases) {
    Protagonist hero;
    hero.portraitAsset = c.portrait;
    EXPECT_EQ(hero.effectivePortraitPath(), c.expected) << c.portrait;
  }
}

TEST(AttributesTest, ModifierIsFlooredHalfOfScoreAboveTen) {
  Attributes attributes;
  // Odd scores below ten are the hard part: 9 gives (9 - 10) / 2 = -0.5, floored to -1, whereas
  // C++ integer division would give 0. In the same way 1 gives -4.5 and then -5.
  const std::pair<std::int64_t, std::int64_t> scores[] = {{9, -1}, {10, 0}, {11, 0}, {12, 1},
                                                          {1, -5}, {20, 5}, {0, -5}};
  for (auto [score, modifier] : scores) {
    attributes.strength = score;
    EXPECT_EQ(attributes.getModifier("strength"), modifier) << score;
  }
  attributes = Attributes::fromJson(parseObject(
      R"({"strength": 14, "dexterity": 16, "constitution": 8, "intelligence": 18, "wisdom": 3, "charisma": 12})"));
  // Short and full attribute names both work in any letter case, and an unknown name such as
  // "luck" gives 0 rather than an error.
  EXPECT_EQ(attributes.getModifier("STR"), 2);
  EXPECT_EQ(attributes.getModifier("Dexterity"), 3);
  EXPECT_EQ(attributes.getModifier("con"), -1);
  EXPECT_EQ(attributes.getModifier("INT"), 4);
  EXPECT_EQ(attributes.getModifier("wis"), -4);
  EXPECT_EQ(attributes.getModifier("cha"), 1);
  EXPECT_EQ(attributes.getModifier("luck"), 0);
  const auto map = attributes.toMap();
  ASSERT_EQ(map.size(), 6u);
  // The entries come in a fixed order from STR to CHA, under the short names.
  EXPECT_EQ(map[0], (std::pair<std::string, std::int64_t>{"STR", 14}));
  EXPECT_EQ(map[5].first, "CHA");
}

TEST(SkillsTest, ExtraSkillsKeepWholeNumbersAndMatchExactly) {
  const auto skills = Skills::fromJson(
      parseObject(R"({"stealth": 2, "arcana": 3, "lore": "x", "fudge": 1.5, "old_lore": 0})"));
  EXPECT_EQ(skills.stealth, 2);
  // The two kept are arcana and old_lore; a zero counts as a whole number. "x" and 1.5 are dropped
  // silently, whereas a named skill such as stealth throws on a wrong type.
  EXPECT_EQ(skills.extraSkills.size(), 2u);
  EXPECT_EQ(skills.getBonus("arcana"), 3);
  // Extra skills are matched by exact spelling, so "Arcana" misses "arcana", while the built-in
  // stealth is found in any letter case.
  EXPECT_EQ(skills.getBonus("Arcana"), 0);
  EXPECT_EQ(skills.getBonus("STEALTH"), 2);
  EXPECT_EQ(skills.getBonus("lore"), 0);
  const auto map = skills.toMap();
  // Built-in skills at 0 are left out of this list, but an extra skill at 0 stays. Extra keys are
  // turned into words: "old_lore" becomes "Old Lore".
  const std::vector<std::pair<std::string, std::int64_t>> expected = {
      {"Stealth", 2}, {"Arcana", 3}, {"Old Lore", 0}};
  EXPECT_EQ(map, expected);
  // The written form differs from the list above: the four built-in skills are written even at 0,
  // and the extras follow under their original keys.
  EXPECT_EQ(
      json::serialize(skills.toJson()),
      R"({"sleight_of_hand":0,"stealth":2,"perception":0,"athletics":0,"arcana":3,"old_lore":0})");
}

TEST(InventoryItemTest, NameAndQuantityRules) {
  struct Case {
    const char* item;
    const char* name;
    // Text is parsed as a number after trimming, hexadecimal included: " 0x10 " gives 16. Text
    // that is not a number and the floating-point 2.0 both fall back to 1, while a negative whole
    // number is kept.
    std::int64_t qty;
  };
  // A name is replaced when it is not text, is the placeholder "Unknown Item" or merely spells a
  // number such as " 0x1f ". The replacement is made from the id, so "old_map" gives "Old Map";
  // without an id it is "Quest Item".
  const Case cases[] = {
      {R"({"id": "old_map", "name": 42, "qty": "3"})", "Old Map", 3},
      {R"({"id": "old_map", "name": "Torn Map", "qty": "many"})", "Torn Map", 1},
      {R"({"id": "lamp", "name": "Unknown Item"})", "Lamp", 1},
      {R"({"id": "lamp", "name": " 0x1f "})", "Lamp", 1},
      {R"({})", "Quest Item", 1},
      {R"({"id": "coin", "qty": -4})", "Coin", -4},
      {R"({"id": "coin", "qty": 2.0})", "Coin", 1},
      {R"({"id": "coin", "qty": " 0x10 "})", "Coin", 16},
  };
  for (const auto& c : cases) {
    const auto item = InventoryItem::fromJson(parseObject(c.item));
    EXPECT_EQ(item.name, c.name) << c.item;
    EXPECT_EQ(item.qty, c.qty) << c.item;
  }
}

TEST(InventoryItemTest, WriterDropsCategoryWeightAndValue) {
  const auto item = InventoryItem::fromJson(parseObject(
      R"({"id": "sword", "name": "Sword", "category": "weapon", "weight": 3.5, "value": 20, "qty": 1})"));
  EXPECT_EQ(item.category, "weapon");
  EXPECT_DOUBLE_EQ(item.weight, 3.5);
  const auto written = item.toJson();
  // Writing an item loses data on purpose: category, weight and value are not stored, so the
  // weapon weighing 3.5 comes back below as a "quest" item with weight 1 and value 0.
  EXPECT_EQ(json::serialize(written),
            R"({"id":"sword","name":"Sword","qty":1,"description":"","asset":""})");
  const auto back = InventoryItem::fromJson(written);
  EXPECT_EQ(back.category, "quest");
  EXPECT_DOUBLE_EQ(back.weight, 1.0);
  EXPECT_EQ(back.value, 0);
  // Weight is strict where quantity is lenient: the text "3" throws here but would be accepted as
  // a qty.
  EXPECT_THROW(InventoryItem::fromJson(parseObject(R"({"weight": "3"})")), JsonTypeError);
}

TEST(ProgressRecordTest, OptionalKeysAndCamelCaseFallbacks) {
  // A null under the snake-case key counts as missing, so the camel-case key supplies the scene.
  const auto record = CampaignProgressRecord::fromJson(parseObject(
      R"({"lastLocationName": "Crypt", "last_scene_asset": null, "lastSceneAsset": "c.jpg"})"));
  EXPECT_EQ(record.lastLocationName, "Crypt");
  EXPECT_EQ(record.lastSceneAsset, "c.jpg");
  EXPECT_EQ(record.currencySymbol, kDefaultCurrencySymbol);
  // A default record writes its required keys even when they are empty or zero, but no key for the
  // last location or scene.
  EXPECT_EQ(
      json::serialize(CampaignProgressRecord{}.toJson()),
      "{\"current_chapter\":\"\",\"current_node_id\":\"\",\"visited_node_ids\":[],\"wealth\":0,"
      "\"currency_symbol\":\"\xF0\x9F\xAA\x99\",\"current_hp\":0,\"moves\":0,\"score\":0,"
      "\"inventory\":[],"
      "\"flags\":{},\"is_completed\":false}");
}

TEST(CompletionRecordTest, SnakeCaseWinsAndMissingTimeIsNow) {
  const auto camel = CampaignCompletionRecord::fromJson(parseObject(
      R"({"campaignId": "c", "completedAt": "2026-01-01T00:00:00.000", "finalLocationName": "Gate"})"));
  const auto snake = CampaignCompletionRecord::fromJson(parseObject(
      R"({"campaign_id": "c", "completed_at": "2026-01-01T00:00:00.000", "final_location_name": "Gate"})"));
  // Both records carry their completion time, so the comparison does not depend on the clock.
  EXPECT_EQ(camel, snake);
  // The second argument supplies the current time, which makes the fallback for a missing
  // completion time predictable.
  const auto both = CampaignCompletionRecord::fromJson(
      parseObject(R"({"campaign_id": "snake", "campaignId": "camel"})"),
      [] { return std::string("NOW"); });
  EXPECT_EQ(both.campaignId, "snake");
  EXPECT_EQ(both.completedAt, "NOW");
  // Null sends the reader on to the camel-case key, whose value is still type-checked: the 4
  // throws instead of being turned into text.
  EXPECT_THROW(
      CampaignCompletionRecord::fromJson(parseObject(R"({"campaign_id": null, "campaignId": 4})")),
      JsonTypeError);
}

TEST(PlayerStateTest, FlagsAreTrueOnlyForJsonTrueAndProtagonistIsRequired) {
  const auto state = PlayerState::fromJson(parseObject(
      R"({"protagonist": {}, "wealth": 4, "flags": {"a": true, "b": 1, "c": "true", "d": false}})"));
  // Flags with other values are kept as false rather than dropped, so find returns an entry for b
  // and c too. Flags in a campaign progress record are stricter: a 1 there rejects the character.
  EXPECT_TRUE(*state.flags.find("a"));
  EXPECT_FALSE(*state.flags.find("b"));
  EXPECT_FALSE(*state.flags.find("c"));
  EXPECT_EQ(state.wealth, 4);
  // An empty protagonist object is enough, as above, but a missing one or an array is an error and
  // does not lead to a default hero.
  EXPECT_THROW(PlayerState::fromJson(parseObject(R"({"wealth": 1})")), JsonTypeError);
  EXPECT_THROW(PlayerState::fromJson(parseObject(R"({"protagonist": []})")), JsonTypeError);
}

TEST(PlayerStateTest, JsonRoundTripIsADeepCopy) {
  auto state = PlayerState::fromJson(parseObject(
      R"({"protagonist": {"name": "A", "energy": {"current": 2, "max": 4}}, "wealth": 9,
          "inventory": [{"id": "key", "qty": 2}], "flags": {"x": true}})"));
  auto copy = PlayerState::fromJson(state.toJson());
  EXPECT_EQ(copy, state);
  // Changes a nested struct, a list element and a map entry, the places where a shallow copy would
  // let the change reach the original.
  copy.protagonist.energy.current = 0;
  copy.inventory[0].qty = 7;
  copy.flags.insertOrAssign("x", false);
  EXPECT_EQ(state.protagonist.energy.current, 2);
  EXPECT_EQ(state.inventory[0].qty, 2);
  EXPECT_TRUE(*state.flags.find("x"));
  // The first 24 characters run up to the opening quote of the name, so this fixes protagonist as
  // the first key and name as the first key inside it.
  EXPECT_EQ(json::serialize(state.toJson()).substr(0, 24), R"({"protagonist":{"name":")");
}

}  // namespace
}  // namespace tavrune
