/*
 * Checks the strings and flags shown for a story choice: check captions, lock reasons, room
 * heading, situation text and whole choice cards. Choices are parsed from small JSON snippets,
 * while the GameState is filled in by hand, so the conditions are not evaluated to decide what is
 * available. The later card test combines the caption, lock and availability rules that the
 * earlier tests pin one by one.
 */
#include "state/choice_presentation.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

// The snippets use the j delimiter because conditions such as includes('brass_key') put )" inside
// the text, which would end a plain raw string early.
Choice choiceFrom(std::string_view json) {
  return Choice::fromJson(parseObject(json));
}

TEST(ChoicePresentationTest, CheckCaptionNamesAttributeSkillAndDifficulty) {
  // "dex" is upper-cased but not expanded, and the skill keeps its own case.
  EXPECT_EQ(
      checkCaption(choiceFrom(
          R"j({"type": "roll", "roll_details": {"attribute": "dex", "skill": "Stealth", "dc": 12}})j")),
      "Check: DEX (Stealth) (DC 12)");
  // Empty roll details still make a check: attribute and difficulty fall back to defaults, and the
  // skill's parentheses disappear.
  EXPECT_EQ(checkCaption(choiceFrom(R"j({"type": "roll", "roll_details": {}})j")),
            "Check: DEXTERITY (DC 10)");
  EXPECT_EQ(checkCaption(choiceFrom(R"j({"type": "roll"})j")), "");
  // Upper case by the Unicode rules, as the dice dialog's heading has it.
  const Choice strength =
      choiceFrom(R"j({"type": "roll", "roll_details": {"attribute": "stärke", "dc": 9}})j");
  EXPECT_EQ(checkCaption(strength), "Check: STÄRKE (DC 9)");
  // The title is the caption without its "Check: " prefix. Dereferencing rollDetails relies on the
  // snippet having supplied them.
  EXPECT_EQ(checkTitle(*strength.rollDetails), "STÄRKE (DC 9)");
  // Details alone are not enough; the type must be a roll too.
  EXPECT_EQ(checkCaption(choiceFrom(R"j({"type": "navigate", "roll_details": {}})j")), "");
}

TEST(ChoicePresentationTest, LockReasonIsDerivedFromTheConditions) {
  GameState state;
  auto story = std::make_shared<StoryCampaign>(StoryCampaign::fromJson(
      parseObject(R"j({"milestones": {"met_keeper": {"title": "Meet the Keeper"}}})j")));
  state.story = story;
  auto player = std::make_shared<PlayerState>();
  player->inventory.push_back(InventoryItem{.id = "brass_key", .name = "Old Brass Key"});
  // An empty name makes the lock reason fall back to the id, shown as "Nameless".
  player->inventory.push_back(InventoryItem{.id = "nameless", .name = ""});
  state.playerState = player;

  struct Case {
    const char* choice;
    const char* reason;
  };
  // A non-empty lock_reason wins; an empty one falls through to the conditions. Phrases follow
  // condition order and repeats collapse: the two negated flags in the last row yield one phrase,
  // and "always" adds the generic one.
  const Case cases[] = {
      {R"j({"lock_reason": "The door is barred."})j", "The door is barred."},
      {R"j({"lock_reason": "", "conditions": []})j", "Currently unavailable"},
      {R"j({"conditions": ["inventory.items.includes('brass_key')"]})j", "Requires: Old Brass Key"},
      {R"j({"conditions": ["inventory.items.includes(\"silver_bell\")"]})j",
       "Requires: silver_bell"},
      {R"j({"conditions": ["inventory.items.includes('nameless')"]})j", "Requires: Nameless"},
      {R"j({"conditions": ["flags.met_keeper", "flags.opened_gate"]})j",
       "Requires: Meet the Keeper \u2022 Requires: Opened Gate"},
      {R"j({"conditions": ["!flags.x", "!flags.y", "always"]})j",
       "Prerequisite already resolved \u2022 Prerequisites not yet met"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lockReason(choiceFrom(c.choice), state), c.reason) << c.choice;

  // Without a player state the missing item's id is prettified to "Silver Bell"; with one, the
  // table above expects the raw "silver_bell".
  state.playerState.reset();
  EXPECT_EQ(
      lockReason(choiceFrom(R"j({"conditions": ["inventory.items.includes('silver_bell')"]})j"),
                 state),
      "Requires: Silver Bell");
}

TEST(ChoicePresentationTest, AvailabilityIsBySameId) {
  GameState state;
  state.availableChoices = std::make_shared<const std::vector<Choice>>(
      std::vector<Choice>{choiceFrom(R"j({"id": "go"})j")});
  EXPECT_TRUE(isAvailableIn(choiceFrom(R"j({"id": "go", "text": "other"})j"), state));
  EXPECT_FALSE(isAvailableIn(choiceFrom(R"j({"id": "stay"})j"), state));
}

TEST(ChoicePresentationTest, LocationTitleAndSituationText) {
  GameState state;
  EXPECT_EQ(locationTitle(state), "LOCATION");
  EXPECT_EQ(situationText(state), "");  // no story loaded
  state.currentRoomName = "Old Mill";
  EXPECT_EQ(locationTitle(state), "OLD MILL");

  state.story = std::make_shared<StoryCampaign>(StoryCampaign::fromJson(
      parseObject(R"j({"nodes": {"gate": {"text": "The raw gate text."}}})j")));
  state.currentNodeId = "gate";
  EXPECT_EQ(situationText(state), "The raw gate text.");
  // A resolved description takes precedence over the node's text, so it must be cleared before the
  // unknown node id below can show the empty result.
  state.resolvedDescription = "Resolved.";
  EXPECT_EQ(situationText(state), "Resolved.");
  state.resolvedDescription.clear();
  state.currentNodeId = "nowhere";
  EXPECT_EQ(situationText(state), "");
}

TEST(ChoicePresentationTest, ChoiceCardsFollowNodeOrderAndMarkLockedOnes) {
  GameState state;
  const std::vector<Choice> all{
      choiceFrom(R"j({"id": "sneak", "text": "Sneak past", "type": "roll",
                      "roll_details": {"attribute": "dexterity", "skill": "stealth", "dc": 10},
                      "conditions": ["flags.met_guide", "!flags.alarm_raised"]})j"),
      choiceFrom(R"j({"id": "leap", "text": "Leap", "type": "roll"})j"),
      choiceFrom(R"j({"id": "walk", "text": "Walk on"})j"),
  };
  state.allCurrentChoices = std::make_shared<const std::vector<Choice>>(all);
  // Leaving out all[0] is what locks "sneak"; its conditions merely supply the lock line.
  state.availableChoices =
      std::make_shared<const std::vector<Choice>>(std::vector<Choice>{all[1], all[2]});

  const auto cards = choiceCards(state);
  // Stops the test on a wrong size, before the indexing below could run past the end.
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].text, "Sneak past");
  EXPECT_FALSE(cards[0].available);
  EXPECT_TRUE(cards[0].isRoll);
  EXPECT_TRUE(cards[0].opensDiceDialog);
  EXPECT_EQ(cards[0].caption, "Check: DEXTERITY (stealth) (DC 10)");
  EXPECT_EQ(cards[0].lockLine, "Requires: Met Guide \u2022 Prerequisite already resolved");
  // A dice check without roll details: the die, no caption, no dialog.
  EXPECT_TRUE(cards[1].available);
  EXPECT_TRUE(cards[1].isRoll);
  EXPECT_FALSE(cards[1].opensDiceDialog);
  EXPECT_EQ(cards[1].caption, "");
  EXPECT_EQ(cards[1].lockLine, "");
  EXPECT_FALSE(cards[2].isRoll);
  EXPECT_EQ(cards[2].id, "walk");
}

}  // namespace
}  // namespace tavrune
