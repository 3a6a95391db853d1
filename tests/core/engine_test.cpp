/*
 * Drives the game engine through one small story and one player, both written as JSON below. The
 * engine shares the player state with the test, so a test can change the player between calls and
 * see what the engine changed. Navigation, descriptions and availability are tested on a common
 * fixture. Actions and dice checks run from tables, each case with its own player, and compare the
 * whole state with an expected copy. Dice come from a scripted source, so results are exact and
 * unexpected draws show up in its list of requests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ultimate_game_engine.h"
#include "support/scripted_random.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::ScriptedRandom;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// A hall with conditional segments and choices, two plain rooms, a room whose
// segments never hold and a node that leads nowhere.
constexpr std::string_view kStory = R"json({
  "chapter_title": "The Hall",
  "starting_node": "hall",
  "nodes": {
    "hall": {
      "id": "hall",
      "text": "Never shown: the hall has segments.",
      "description_segments": [
        {"text": "A dusty hall."},
        {"text": " A lamp glows.", "condition": "inventory.items.includes('lamp')"},
        {"text": " The door stands open.", "condition": "flags.door_open"},
        {"text": " The door is shut.", "condition": "!flags.door_open"},
        {"text": "\nSomething stirs.", "condition": ""}
      ],
      "choices": [
        {"id": "to_cellar", "text": "Go down", "target_node": "cellar",
         "actions": [{"type": "SPEND_ENERGY", "value": 1}]},
        {"id": "to_tower", "text": "Go up", "target_node": "tower",
         "conditions": ["flags.door_open", "inventory.items.includes('lamp')"]},
        {"id": "knock", "text": "Knock", "target_node": "cellar", "conditions": ["!flags.door_open"]},
        {"id": "climb", "text": "Climb", "type": "roll",
         "actions": [{"type": "SET_WEALTH", "value": 100}],
         "roll_details": {"attribute": "STR", "skill": "Athletics", "dc": 15,
                          "success_node": "tower", "failure_node": "cellar",
                          "success_actions": [{"type": "ADD_WEALTH", "value": 5},
                                              {"type": "SET_FLAG", "key": "climbed", "value": true}],
                          "failure_actions": [{"type": "DEAL_DAMAGE", "value": 4}]}},
        {"id": "long_jump", "text": "Jump", "type": "roll",
         "roll_details": {"dc": 30, "success_node": "tower", "failure_node": "cellar"}},
        {"id": "stumble", "text": "Stumble on", "type": "next_chapter",
         "roll_details": {"attribute": "wisdom", "skill": "arcana", "dc": -5,
                          "success_node": "tower", "failure_node": "cellar"}},
        {"id": "leap", "text": "Leap", "type": "roll", "target_node": "tower",
         "actions": [{"type": "ADD_WEALTH", "value": 7}]}
      ]
    },
    "cellar": {"id": "cellar", "text": "Dark and damp.",
               "choices": [{"id": "back", "text": "Back up", "target_node": "hall"}]},
    "tower": {"id": "tower", "text": "Not shown either.",
              "description_segments": [{"text": "Wind.", "condition": "flags.never"}]},
    "edge": {"id": "edge", "choices": [{"id": "fall", "target_node": "abyss"}]}
  }
})json";

// Armour class 14 (damage reduced by 2), 8 of 10 health, 5 of 10 energy,
// strength 14 (+2), wisdom 8 (-1), athletics +3, arcana +2.
constexpr std::string_view kPlayer = R"json({
  "protagonist": {
    "name": "Maren Voss", "base_armor_class": 14,
    "health": {"current": 8, "max": 10}, "energy": {"current": 5, "max": 10},
    "attributes": {"strength": 14, "wisdom": 8},
    "skills": {"athletics": 3, "arcana": 2}
  },
  "wealth": 30,
  "inventory": [{"id": "rope", "name": "Rope", "qty": 2, "category": "tool", "weight": 2.5,
                 "value": 3, "description": "Hemp", "asset": "rope.png"}],
  "flags": {"seen": true}
})json";

// The story is shared as const, so several engines can use one copy and references to its choices
// stay valid as long as a test holds it.
std::shared_ptr<const StoryCampaign> loadStory(std::string_view text) {
  return std::make_shared<const StoryCampaign>(StoryCampaign::fromJson(test::parseObject(text)));
}

// Parses the text anew on each call, so changes made in one case do not reach the next.
std::shared_ptr<PlayerState> loadPlayer() {
  return std::make_shared<PlayerState>(PlayerState::fromJson(test::parseObject(kPlayer)));
}

// Sets just id, name and quantity and leaves the other fields at their defaults, which is what an
// item newly added by an action is expected to have.
InventoryItem questItem(std::string id, std::string name, std::int64_t qty) {
  InventoryItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  item.qty = qty;
  return item;
}

// The id matches the one in the story's conditions. The quantity is 0 on purpose: holding the item
// is what counts, not how many.
InventoryItem lamp() {
  return questItem("lamp", "Lamp", 0);
}

std::vector<std::string> idsOf(const std::vector<Choice>& choices) {
  std::vector<std::string> ids;
  ids.reserve(choices.size());
  for (const Choice& choice : choices) ids.push_back(choice.id);
  return ids;
}

// Returns a reference into the story, so the story must outlive it. The node has to exist, because
// the result of find is used without a test; an unknown choice id throws.
const Choice& choiceOf(const StoryCampaign& story, std::string_view node, std::string_view id) {
  for (const Choice& choice : story.nodes.find(node)->choices) {
    if (choice.id == id) return choice;
  }
  throw std::logic_error("no such choice in the fixture");
}

// The whole player state, including what toJson leaves out of items.
std::string describe(const PlayerState& state) {
  // toJson omits an item's category, weight and value. They are added below so that a failure
  // message also shows a difference in these fields.
  std::string text = json::serialize(state.toJson());
  for (const InventoryItem& item : state.inventory) {
    text += "\n  " + item.id + ": category " + item.category + ", weight " +
            std::to_string(item.weight) + ", value " + std::to_string(item.value);
  }
  return text;
}

// Checks the exact message, which EXPECT_THROW cannot do. An exception of another type is not
// caught here and fails the test by itself.
void expectStoryStateError(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no StoryStateError";
  } catch (const StoryStateError& error) {
    EXPECT_EQ(error.what(), message);
  }
}

// The engine is declared last because it is built from the three members above it. No draws are
// scripted, so the tests on this fixture stay with choices and actions that roll nothing.
class EngineTest : public ::testing::Test {
 protected:
  std::shared_ptr<const StoryCampaign> story_ = loadStory(kStory);
  std::shared_ptr<PlayerState> player_ = loadPlayer();
  std::shared_ptr<ScriptedRandom> random_ = std::make_shared<ScriptedRandom>();
  UltimateGameEngine engine_{player_, story_, random_};
};

// --- Navigation

TEST_F(EngineTest, StartsAtTheStartingNodeWithOnlyItVisited) {
  EXPECT_EQ(engine_.currentNodeId(), "hall");
  EXPECT_EQ(engine_.visitedNodes(), OrderedSet({"hall"}));
  // Compares addresses: the engine must hand out the story's own node, not a copy.
  EXPECT_EQ(&engine_.getCurrentNode(), story_->nodes.find("hall"));
  EXPECT_EQ(engine_.playerState(), player_);
}

// A missing random source is not an error; the engine then makes its own, as the last test in the
// file shows.
TEST_F(EngineTest, NeedsAPlayerStateAndAStory) {
  EXPECT_THROW(UltimateGameEngine(nullptr, story_, random_), std::invalid_argument);
  EXPECT_THROW(UltimateGameEngine(player_, nullptr, random_), std::invalid_argument);
}

// The first move spends 1 of the 5 energy points. Going back and down again visits both nodes
// twice, yet the visited set keeps one entry for each, in the order of the first visit.
TEST_F(EngineTest, NavigateRunsTheActionsMovesAndRecordsEachNodeOnce) {
  EXPECT_EQ(engine_.executeChoice(choiceOf(*story_, "hall", "to_cellar")), "cellar");
  EXPECT_EQ(player_->protagonist.energy.current, 4);
  EXPECT_EQ(engine_.getCurrentNode().id, "cellar");
  EXPECT_EQ(engine_.executeChoice(choiceOf(*story_, "cellar", "back")), "hall");
  EXPECT_EQ(engine_.executeChoice(choiceOf(*story_, "hall", "to_cellar")), "cellar");
  EXPECT_EQ(engine_.visitedNodes(), OrderedSet({"hall", "cellar"}));
  // Plain navigation must leave the dice alone, or it would shift every later scripted roll.
  EXPECT_TRUE(random_->requests().empty());
}

// The choice names no type and is treated as navigation, so its roll details do not matter. Its
// condition does not hold either: executeChoice leaves that question to isChoiceAvailable, and a
// caller has to ask first.
TEST_F(EngineTest, NavigateIgnoresRollDetailsAndTheChoicesConditions) {
  const auto story = loadStory(R"json({"nodes": {"a": {"choices": [
    {"id": "walk", "target_node": "b", "conditions": ["flags.never"],
     "roll_details": {"dc": 99, "success_node": "c", "failure_node": "d"}}]}}})json");
  UltimateGameEngine engine(player_, story, random_);
  EXPECT_EQ(engine.executeChoice(story->nodes.find("a")->choices.front()), "b");
  EXPECT_TRUE(random_->requests().empty());
}

// The move itself succeeds and is even recorded as visited. The error comes from whichever call
// looks up the node next, with the same message from all three.
TEST_F(EngineTest, AMoveToAMissingNodeIsNoticedWhenTheNodeIsRead) {
  engine_.setCurrentNodeId("edge");
  EXPECT_EQ(engine_.executeChoice(choiceOf(*story_, "edge", "fall")), "abyss");
  EXPECT_TRUE(engine_.visitedNodes().contains("abyss"));
  const std::string message = "StoryNode abyss not found inside story campaign.";
  expectStoryStateError([&] { engine_.getCurrentNode(); }, message);
  expectStoryStateError([&] { engine_.getAvailableChoices(); }, message);
  expectStoryStateError([&] { engine_.getResolvedDescription(); }, message);
}

// Construction succeeds in both cases. An empty story has an empty starting id, which is why the
// expected message has two spaces in a row.
TEST_F(EngineTest, AStoryWithoutTheStartingNodeFailsAtTheFirstRead) {
  UltimateGameEngine empty(player_, loadStory("{}"), random_);
  EXPECT_EQ(empty.currentNodeId(), "");
  expectStoryStateError([&] { empty.getResolvedDescription(); },
                        "StoryNode  not found inside story campaign.");

  UltimateGameEngine astray(
      player_, loadStory(R"({"starting_node": "gate", "nodes": {"hall": {}}})"), random_);
  expectStoryStateError([&] { astray.getAvailableChoices(); },
                        "StoryNode gate not found inside story campaign.");
}

// --- Descriptions and availability

TEST_F(EngineTest, DescriptionJoinsTheSegmentsThatHoldExactlyAsWritten) {
  // A segment without a condition and one with an empty condition both hold. Nothing is put
  // between segments; the spaces and the line break come from the segments themselves.
  EXPECT_EQ(engine_.getResolvedDescription(), "A dusty hall. The door is shut.\nSomething stirs.");
  player_->flags.insertOrAssign("door_open", true);
  player_->inventory.push_back(lamp());
  EXPECT_EQ(engine_.getResolvedDescription(),
            "A dusty hall. A lamp glows. The door stands open.\nSomething stirs.");
}

TEST_F(EngineTest, DescriptionIsTheNodeTextOnlyWithoutSegments) {
  engine_.setCurrentNodeId("cellar");
  EXPECT_EQ(engine_.getResolvedDescription(), "Dark and damp.");
  engine_.setCurrentNodeId("tower");
  // All of the tower's segments fail, which gives an empty description. The node's own text is
  // used only when there are no segments, not when none holds.
  EXPECT_EQ(engine_.getResolvedDescription(), "");
}

TEST_F(EngineTest, AvailableChoicesAreThoseWhoseConditionsAllHoldInDocumentOrder) {
  // These five have no conditions. "leap" is among them although it cannot be carried out, because
  // availability looks at conditions and not at roll details.
  const std::vector<std::string> always = {"to_cellar", "climb", "long_jump", "stumble", "leap"};
  // Takes the list by value and inserts one id at the given index. Index 1 serves both uses:
  // "to_tower" and "knock" follow "to_cellar" in the story, and they never hold together, since
  // one needs the door open and the other needs it shut.
  auto with = [&](std::vector<std::string> ids, std::size_t at, std::string id) {
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), std::move(id));
    return ids;
  };
  EXPECT_EQ(idsOf(engine_.getAvailableChoices()), with(always, 1, "knock"));

  player_->flags.insertOrAssign("door_open", true);
  EXPECT_EQ(idsOf(engine_.getAvailableChoices()), always);  // the lamp is missing

  // An item counts as held at quantity 0.
  player_->inventory.push_back(lamp());
  EXPECT_EQ(idsOf(engine_.getAvailableChoices()), with(always, 1, "to_tower"));
}

// Nothing about the inventory may be remembered between calls: the same choice turns available
// when the lamp is added and unavailable when it is removed.
TEST_F(EngineTest, AvailabilityFollowsTheInventoryAsItIsAtEachCall) {
  const Choice& toTower = choiceOf(*story_, "hall", "to_tower");
  player_->flags.insertOrAssign("door_open", true);
  EXPECT_FALSE(engine_.isChoiceAvailable(toTower));
  engine_.processAction(
      GameAction::fromJson(test::parseObject(R"({"type": "ADD_INVENTORY", "key": "lamp"})")));
  EXPECT_TRUE(engine_.isChoiceAvailable(toTower));
  engine_.processAction(
      GameAction::fromJson(test::parseObject(R"({"type": "REMOVE_INVENTORY", "key": "lamp"})")));
  EXPECT_FALSE(engine_.isChoiceAvailable(toTower));
  EXPECT_TRUE(engine_.isChoiceAvailable(choiceOf(*story_, "hall", "to_cellar")));
}

// --- Actions

struct ActionCase {
  std::string_view label;
  std::string_view action;                   // the action's JSON
  std::vector<std::uint64_t> draws;          // dice the action rolls
  std::function<void(PlayerState&)> setup;   // applied to the player first
  std::function<void(PlayerState&)> effect;  // everything the action changes; nothing when empty
};

// Runs each action on a fresh player and compares the complete state, so a change to a field that
// the case does not name fails as well. Draws left over at the end mean that the action rolled
// fewer dice than expected.
void expectActions(const std::vector<ActionCase>& cases) {
  const auto story = loadStory(kStory);
  for (const ActionCase& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    auto player = loadPlayer();
    if (testCase.setup) testCase.setup(*player);
    // Copied after the setup, so a case's effect describes just what the action itself changes.
    PlayerState expected = *player;
    // Without an effect the copy stays as it is, and the action must leave the player untouched.
    if (testCase.effect) testCase.effect(expected);
    auto random = std::make_shared<ScriptedRandom>();
    for (std::uint64_t draw : testCase.draws) random->push(draw);

    UltimateGameEngine engine(player, story, random);
    engine.processAction(GameAction::fromJson(test::parseObject(testCase.action)));

    EXPECT_TRUE(*player == expected)
        << "got    " << describe(*player) << "\nwanted " << describe(expected);
    EXPECT_EQ(random->remaining(), 0U);
  }
}

// True comes from the boolean true or from the text "true" in any case. The text "yes", the number
// 1 and a missing value all store false, so the flag then exists with the value false. An action
// without a key does nothing.
TEST(ActionTest, SetFlag) {
  expectActions({
      {"lower-case type, flags. prefix",
       R"({"type": "set_flag", "key": "flags.door_open", "value": true})",
       {},
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("door_open", true); }},
      {"only one prefix is removed",
       R"({"type": "SET_FLAG", "key": "flags.flags.x", "value": true})",
       {},
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("flags.x", true); }},
      {"text TRUE in capitals",
       R"({"type": "Set_Flag", "key": "door_open", "value": "TRUE"})",
       {},
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("door_open", true); }},
      {"text yes",
       R"({"type": "SET_FLAG", "key": "door_open", "value": "yes"})",
       {},
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("door_open", false); }},
      {"number 1",
       R"({"type": "SET_FLAG", "key": "door_open", "value": 1})",
       {},
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("door_open", false); }},
      {"no value",
       R"({"type": "SET_FLAG", "key": "door_open"})",
       {},
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("door_open", false); }},
      {"clearing keeps the flag's place",
       R"({"type": "SET_FLAG", "key": "seen", "value": false})",
       {},
       [](PlayerState& p) { p.flags.insertOrAssign("later", true); },
       [](PlayerState& p) { p.flags.insertOrAssign("seen", false); }},
      {"no key", R"({"type": "SET_FLAG", "value": true})", {}, {}, {}},
  });
}

// An integer, or text that reads as one, is the quantity: " 0x10 " adds 16. Other text that is not
// empty becomes the name and adds 1. Reals, booleans, empty text and a missing value add 1 as
// well. Without a given name a new item takes its name from the key, so "old_brass_lamp" becomes
// "Old Brass Lamp".
TEST(ActionTest, AddInventory) {
  // The return type is spelled out because a lambda would otherwise return a copy, and changes
  // made through it would be lost.
  const auto rope = [](PlayerState& p) -> InventoryItem& { return p.inventory.front(); };
  expectActions({
      {"new item without value",
       R"({"type": "ADD_INVENTORY", "key": "silver_key"})",
       {},
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("silver_key", "Silver Key", 1)); }},
      {"existing stack without value keeps everything else",
       R"({"type": "add_inventory", "key": "rope"})",
       {},
       {},
       [&](PlayerState& p) { rope(p).qty = 3; }},
      {"existing stack takes description and asset",
       R"({"type": "ADD_INVENTORY", "key": "rope", "value": 3, "description": "Tarred", "asset": "tar.png"})",
       {},
       {},
       [&](PlayerState& p) {
         // The number adds to the stack, 2 + 3 = 5, while description and asset replace the old
         // texts.
         rope(p).qty = 5;
         rope(p).description = "Tarred";
         rope(p).asset = "tar.png";
       }},
      {"text names the item",
       R"({"type": "ADD_INVENTORY", "key": "lantern", "value": "Old Lantern"})",
       {},
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("lantern", "Old Lantern", 1)); }},
      {"number is the quantity",
       R"({"type": "ADD_INVENTORY", "key": "lantern", "value": 3})",
       {},
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("lantern", "Lantern", 3)); }},
      {"integer text is the quantity",
       R"({"type": "ADD_INVENTORY", "key": "lantern", "value": " 0x10 "})",
       {},
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("lantern", "Lantern", 16)); }},
      {"real is no quantity",
       R"({"type": "ADD_INVENTORY", "key": "lantern", "value": 2.5})",
       {},
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("lantern", "Lantern", 1)); }},
      {"boolean is no quantity",
       R"({"type": "ADD_INVENTORY", "key": "old_brass_lamp", "value": true})",
       {},
       {},
       [](PlayerState& p) {
         p.inventory.push_back(questItem("old_brass_lamp", "Old Brass Lamp", 1));
       }},
      {"empty text names nothing",
       R"({"type": "ADD_INVENTORY", "key": "lantern", "value": ""})",
       {},
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("lantern", "Lantern", 1)); }},
      {"description of a new item",
       R"({"type": "ADD_INVENTORY", "key": "lantern", "description": "Bright"})",
       {},
       {},
       [](PlayerState& p) {
         p.inventory.push_back(questItem("lantern", "Lantern", 1));
         p.inventory.back().description = "Bright";
       }},
      {"negative value lowers the stack below 0",
       R"({"type": "ADD_INVENTORY", "key": "rope", "value": -5})",
       {},
       {},
       [&](PlayerState& p) { rope(p).qty = -3; }},
      {"a numeric name is replaced",
       R"({"type": "ADD_INVENTORY", "key": "rope", "value": "Coil"})",
       {},
       [&](PlayerState& p) { rope(p).name = "7"; },
       [&](PlayerState& p) {
         // A name that is just a number gives way to the given text, and the text still adds one:
         // 2 + 1 = 3.
         rope(p).name = "Coil";
         rope(p).qty = 3;
       }},
      {"an empty name is replaced",
       R"({"type": "ADD_INVENTORY", "key": "rope", "value": 1})",
       {},
       [&](PlayerState& p) { rope(p).name = ""; },
       [&](PlayerState& p) {
         // The value is a quantity here and supplies no name, so the empty name is filled from the
         // key "rope".
         rope(p).name = "Rope";
         rope(p).qty = 3;
       }},
      {"only the first stack grows",
       R"({"type": "ADD_INVENTORY", "key": "rope"})",
       {},
       [](PlayerState& p) { p.inventory.push_back(questItem("rope", "Spare Rope", 1)); },
       [&](PlayerState& p) { rope(p).qty = 3; }},
      {"quantity saturates",
       R"({"type": "ADD_INVENTORY", "key": "rope", "value": 9223372036854775807})",
       {},
       {},
       [&](PlayerState& p) { rope(p).qty = kMax; }},
      {"no key", R"({"type": "ADD_INVENTORY", "value": 3})", {}, {}, {}},
  });
}

// Removal ignores quantities and any value: a stack of 5 goes as a whole, and so does a second
// stack with the same id, while other items stay.
TEST(ActionTest, RemoveInventory) {
  expectActions({
      {"the whole stack",
       R"({"type": "REMOVE_INVENTORY", "key": "rope"})",
       {},
       [](PlayerState& p) { p.inventory.front().qty = 5; },
       [](PlayerState& p) { p.inventory.clear(); }},
      {"every stack with the id",
       R"({"type": "remove_inventory", "key": "rope"})",
       {},
       [](PlayerState& p) {
         // The lamp sits between the two ropes, so the case also shows that removal reaches past
         // an item that stays.
         p.inventory.push_back(lamp());
         p.inventory.push_back(questItem("rope", "Spare Rope", 1));
       },
       [](PlayerState& p) { p.inventory = {lamp()}; }},
      {"missing item", R"({"type": "REMOVE_INVENTORY", "key": "lamp"})", {}, {}, {}},
      {"no key", R"({"type": "REMOVE_INVENTORY"})", {}, {}, {}},
  });
}

// The player starts with 30. Adding has no floor (30 - 100 = -70), but removing and setting stop
// at 0. Text that is no integer counts as 0: adding it changes nothing, while setting it empties
// the purse. Removing a negative amount adds it, and 30 minus the lowest 64-bit number saturates
// at the maximum instead of wrapping.
TEST(ActionTest, Wealth) {
  // The inner function captures the value by copy, because it is called after this one has
  // returned.
  const auto wealth = [](std::int64_t value) {
    return [value](PlayerState& p) { p.wealth = value; };
  };
  expectActions({
      {"add", R"({"type": "ADD_WEALTH", "value": 20})", {}, {}, wealth(50)},
      {"add text", R"({"type": "add_wealth", "value": " 12 "})", {}, {}, wealth(42)},
      {"add hex text", R"({"type": "ADD_WEALTH", "value": "0x10"})", {}, {}, wealth(46)},
      {"add truncates reals", R"({"type": "ADD_WEALTH", "value": 2.9})", {}, {}, wealth(32)},
      {"toward zero", R"({"type": "ADD_WEALTH", "value": -2.9})", {}, {}, wealth(28)},
      {"add below zero", R"({"type": "ADD_WEALTH", "value": -100})", {}, {}, wealth(-70)},
      {"add abc", R"({"type": "ADD_WEALTH", "value": "abc"})", {}, {}, {}},
      {"add real text", R"({"type": "ADD_WEALTH", "value": "2.5"})", {}, {}, {}},
      {"add boolean", R"({"type": "ADD_WEALTH", "value": true})", {}, {}, {}},
      {"add nothing", R"({"type": "ADD_WEALTH"})", {}, {}, {}},
      {"add saturates",
       R"({"type": "ADD_WEALTH", "value": 9223372036854775807})",
       {},
       {},
       wealth(kMax)},
      {"add beyond 64 bits",
       R"({"type": "ADD_WEALTH", "value": 18446744073709551615})",
       {},
       {},
       wealth(kMax)},
      {"add a huge real", R"({"type": "ADD_WEALTH", "value": 1e300})", {}, {}, wealth(kMax)},
      {"remove", R"({"type": "REMOVE_WEALTH", "value": 10})", {}, {}, wealth(20)},
      {"remove more than held", R"({"type": "REMOVE_WEALTH", "value": 50})", {}, {}, wealth(0)},
      {"remove a negative amount",
       R"({"type": "REMOVE_WEALTH", "value": -10})",
       {},
       {},
       wealth(40)},
      {"remove the most negative amount",
       R"({"type": "REMOVE_WEALTH", "value": "-9223372036854775808"})",
       {},
       {},
       wealth(kMax)},
      {"set", R"({"type": "SET_WEALTH", "value": 99})", {}, {}, wealth(99)},
      {"set below zero", R"({"type": "SET_WEALTH", "value": -10})", {}, {}, wealth(0)},
      {"set text", R"({"type": "SET_WEALTH", "value": "x"})", {}, {}, wealth(0)},
      {"set nothing", R"({"type": "SET_WEALTH"})", {}, {}, wealth(0)},
  });
}

// Energy starts at 5 of 10. Negative amounts work in reverse: spending -2 gives 7 and restoring -2
// gives 3. Restoring the largest number must not wrap below zero before the cap is applied, so it
// ends at 10.
TEST(ActionTest, Energy) {
  const auto energy = [](std::int64_t value) {
    return [value](PlayerState& p) { p.protagonist.energy.current = value; };
  };
  expectActions({
      {"spend", R"({"type": "SPEND_ENERGY", "value": 3})", {}, {}, energy(2)},
      {"spend more than held", R"({"type": "spend_energy", "value": 9})", {}, {}, energy(0)},
      {"spend a negative amount", R"({"type": "SPEND_ENERGY", "value": -2})", {}, {}, energy(7)},
      {"restore", R"({"type": "RESTORE_ENERGY", "value": "3"})", {}, {}, energy(8)},
      {"restore past the maximum",
       R"({"type": "RESTORE_ENERGY", "value": 100})",
       {},
       {},
       energy(10)},
      {"restore a negative amount",
       R"({"type": "RESTORE_ENERGY", "value": -2})",
       {},
       {},
       energy(3)},
      {"restore saturates",
       R"({"type": "RESTORE_ENERGY", "value": 9223372036854775807})",
       {},
       {},
       energy(10)},
  });
}

// Health starts at 8 of 10. Damage loses the armour's share, counts for at least 1 and stops at 0
// health: "2d6" with 3 and 4 is 7, less 2 is 5, which leaves 3. A formula that is not empty wins
// over the value. Healing ignores armour and stops at the maximum but has no lower limit, so -20
// leads to -12.
TEST(ActionTest, DamageAndHealing) {
  // Serves as an effect and also as a setup, as in "heal past the maximum", where it first lowers
  // health to 3.
  const auto health = [](std::int64_t value) {
    return [value](PlayerState& p) { p.protagonist.health.current = value; };
  };
  // Used as a setup. The armour cases fit a fifth of the armour class, cut toward zero: 14 takes
  // off 2, 9 takes off 1, 4 takes off nothing, and -10 gives -2, which adds 2 to the damage.
  const auto armour = [](std::int64_t value) {
    return [value](PlayerState& p) { p.protagonist.baseArmorClass = value; };
  };
  expectActions({
      {"armour 14 takes 2 off", R"({"type": "DEAL_DAMAGE", "value": 4})", {}, {}, health(6)},
      {"at least 1", R"({"type": "deal_damage", "value": 0})", {}, {}, health(7)},
      {"never below 0", R"({"type": "DEAL_DAMAGE", "value": 100})", {}, {}, health(0)},
      {"formula", R"({"type": "DEAL_DAMAGE", "formula": "2d6"})", {3, 4}, {}, health(3)},
      {"formula wins over value",
       R"({"type": "DEAL_DAMAGE", "formula": "7", "value": 100})",
       {},
       {},
       health(3)},
      {"empty formula falls back",
       R"({"type": "DEAL_DAMAGE", "formula": "", "value": 4})",
       {},
       {},
       health(6)},
      {"formula text in value",
       R"({"type": "DEAL_DAMAGE", "value": "2d6"})",
       {6, 6},
       {},
       health(0)},
      {"trimmed formula text",
       R"({"type": "DEAL_DAMAGE", "value": "\t1D4\n"})",
       {4},
       {},
       health(6)},
      {"integer text", R"({"type": "DEAL_DAMAGE", "value": " 5 "})", {}, {}, health(5)},
      {"text with d that is no formula",
       R"({"type": "DEAL_DAMAGE", "value": "dead"})",
       {},
       {},
       health(7)},
      {"other text", R"({"type": "DEAL_DAMAGE", "value": "five"})", {}, {}, health(7)},
      {"boolean", R"({"type": "DEAL_DAMAGE", "value": true})", {}, {}, health(7)},
      {"real", R"({"type": "DEAL_DAMAGE", "value": 4.9})", {}, {}, health(6)},
      {"most negative amount",
       R"({"type": "DEAL_DAMAGE", "value": -9223372036854775808})",
       {},
       {},
       health(7)},
      {"armour 9 takes 1 off", R"({"type": "DEAL_DAMAGE", "value": 4})", {}, armour(9), health(5)},
      {"armour 4 takes nothing off",
       R"({"type": "DEAL_DAMAGE", "value": 4})",
       {},
       armour(4),
       health(4)},
      {"armour -10 adds 2", R"({"type": "DEAL_DAMAGE", "value": 4})", {}, armour(-10), health(2)},
      {"heal", R"({"type": "HEAL", "value": 1})", {}, {}, health(9)},
      {"heal past the maximum", R"({"type": "heal", "value": 100})", {}, health(3), health(10)},
      {"heal by formula", R"({"type": "HEAL", "formula": "1d4"})", {1}, {}, health(9)},
      {"heal by text", R"({"type": "HEAL", "value": "2"})", {}, {}, health(10)},
      {"negative healing has no floor", R"({"type": "HEAL", "value": -20})", {}, {}, health(-12)},
      {"heal saturates", R"({"type": "HEAL", "value": 9223372036854775807})", {}, {}, health(10)},
  });
}

// Unknown types are ignored without an error. Letter case does not matter in a type, but blanks
// do: "SET_FLAG " with a trailing space is unknown, so the flag "seen" stays true.
TEST(ActionTest, OtherTypesChangeNothing) {
  expectActions({
      {"log event",
       R"({"type": "LOG_EVENT", "key": "x", "value": 5, "description": "A note"})",
       {},
       {},
       {}},
      {"unknown type", R"({"type": "DANCE", "key": "x", "value": 5})", {}, {}, {}},
      {"no type", R"({"key": "seen", "value": false})", {}, {}, {}},
      {"type with a blank", R"({"type": "SET_FLAG ", "key": "seen", "value": false})", {}, {}, {}},
  });
}

// --- Dice checks

struct RollCase {
  std::string_view choice;
  std::uint64_t draw;
  // The cases below list, in this order, the natural roll, the attribute modifier, the skill
  // bonus, their total and whether the check succeeded.
  RollOutcome outcome;
  std::string_view node;
  std::function<void(PlayerState&)> effect;  // the choice's and the outcome's actions
};

// The total has to reach the difficulty: 10 + 2 + 3 = 15 meets 15 and succeeds, while 9 gives 14
// and fails. "stumble" shows a difficulty below zero, where even a natural 1 passes with -5 to
// beat and a total of 2.
TEST(RollTest, RollChoicesAddModifierAndSkillAndTiesSucceed) {
  const auto story = loadStory(kStory);
  const std::vector<RollCase> cases = {
      // STR 14 (+2) and Athletics (+3) against 15; own actions run before the outcome's.
      {"climb",
       10,
       {10, 2, 3, 15, true},
       "tower",
       [](PlayerState& p) {
         // Wealth is first set to 100 and then raised by 5. In the opposite order it would end at
         // 100.
         p.wealth = 105;
         p.flags.insertOrAssign("climbed", true);
       }},
      {"climb",
       9,
       {9, 2, 3, 14, false},
       "cellar",
       [](PlayerState& p) {
         // The choice's own action runs on a failure too. The 4 damage lose 2 to armour, so health
         // drops from 8 to 6.
         p.wealth = 100;
         p.protagonist.health.current = 6;
       }},
      // Dexterity by default, no skill; a natural 20 is no automatic success.
      {"long_jump", 20, {20, 0, 0, 20, false}, "cellar", {}},
      // Any type but "navigate" rolls; WIS 8 (-1) and the extra skill arcana (+2);
      // a natural 1 is no automatic failure.
      {"stumble", 1, {1, -1, 2, 2, true}, "tower", {}},
  };
  for (const RollCase& testCase : cases) {
    SCOPED_TRACE(::testing::Message() << testCase.choice << " rolling " << testCase.draw);
    auto player = loadPlayer();
    PlayerState expected = *player;
    if (testCase.effect) testCase.effect(expected);
    // The list type is written out because make_shared cannot deduce one from bare braces.
    auto random =
        std::make_shared<ScriptedRandom>(std::initializer_list<std::uint64_t>{testCase.draw});
    UltimateGameEngine engine(player, story, random);

    std::vector<RollOutcome> reported;
    const std::string node =
        engine.executeChoice(choiceOf(*story, "hall", testCase.choice),
                             [&](const RollOutcome& outcome) { reported.push_back(outcome); });

    EXPECT_EQ(node, testCase.node);
    EXPECT_EQ(engine.currentNodeId(), testCase.node);
    EXPECT_EQ(engine.visitedNodes(), OrderedSet({"hall", std::string(testCase.node)}));
    // The callback must run exactly once per check. This is an ASSERT because front() below needs
    // an element.
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_EQ(reported.front(), testCase.outcome);
    EXPECT_TRUE(*player == expected) << describe(*player);
    // One d20 and nothing else may be drawn, neither a second roll nor dice for the actions.
    EXPECT_EQ(random->requests(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 20}}));
  }
}

// The callback is optional. The roll of 15 plus 5 beats the difficulty of 15, so the move still
// happens.
TEST(RollTest, ARollNeedsNoCallback) {
  const auto story = loadStory(kStory);
  UltimateGameEngine engine(
      loadPlayer(), story,
      std::make_shared<ScriptedRandom>(std::initializer_list<std::uint64_t>{15}));
  EXPECT_EQ(engine.executeChoice(choiceOf(*story, "hall", "climb")), "tower");
}

// The choice's own actions run before the missing details are noticed, and they are not undone:
// wealth stays at 30 + 7 = 37 after the exception. A caller that catches the error therefore goes
// on with a changed player.
TEST(RollTest, ARollChoiceWithoutDetailsFailsAfterItsOwnActions) {
  const auto story = loadStory(kStory);
  auto player = loadPlayer();
  auto random = std::make_shared<ScriptedRandom>();
  UltimateGameEngine engine(player, story, random);
  bool reported = false;
  // Written as a try block so that the message can be examined; it must quote the id of the faulty
  // choice.
  try {
    engine.executeChoice(choiceOf(*story, "hall", "leap"),
                         [&](const RollOutcome&) { reported = true; });
    ADD_FAILURE() << "no ChoiceError";
  } catch (const ChoiceError& error) {
    EXPECT_NE(std::string_view(error.what()).find("\"leap\""), std::string_view::npos)
        << error.what();
  }
  EXPECT_EQ(player->wealth, 37);
  // The choice does name a target node, but a roll without details must not fall back to it.
  EXPECT_EQ(engine.currentNodeId(), "hall");
  EXPECT_EQ(engine.visitedNodes(), OrderedSet({"hall"}));
  EXPECT_FALSE(reported);
  EXPECT_TRUE(random->requests().empty());
}

// The engine's own parseFormula must use the source given to the constructor: 2 + 3 + 1 = 6, with
// both scripted draws used up.
TEST(RollTest, FormulasDrawFromTheEnginesRandomSource) {
  auto random = std::make_shared<ScriptedRandom>(std::initializer_list<std::uint64_t>{2, 3});
  UltimateGameEngine engine(loadPlayer(), loadStory(kStory), random);
  EXPECT_EQ(engine.parseFormula("2d6+1"), 6);
  EXPECT_EQ(random->remaining(), 0U);
}

// With real dice no exact result can be expected, so just the ranges are checked, first for a
// formula and then for a check made through a choice.
TEST(RollTest, WithoutARandomSourceTheEngineSeedsItsOwn) {
  const auto story = loadStory(kStory);
  UltimateGameEngine engine(loadPlayer(), story, nullptr);
  for (int roll = 0; roll < 50; ++roll) {
    const std::int64_t value = engine.parseFormula("d20");
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 20);
  }
  // executeChoice returns only the next node, so the callback copies the outcome out for the
  // checks below.
  RollOutcome outcome;
  engine.executeChoice(choiceOf(*story, "hall", "long_jump"),
                       [&](const RollOutcome& o) { outcome = o; });
  EXPECT_GE(outcome.naturalRoll, 1);
  EXPECT_LE(outcome.naturalRoll, 20);
}

}  // namespace
}  // namespace tavrune
