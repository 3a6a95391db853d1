/*
 * Pins down how StoryCampaign turns JSON into nodes, choices, milestones and NPC records: which
 * gaps get defaults, which stray values are skipped or turned into text, and which make the whole
 * load throw JsonTypeError. Most tests parse a literal with load() and inspect the result; the NPC
 * and room name checks call fromJson on a single type, and the last test starts from raw text
 * through fromText(). The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "models/story.h"
#include "support/test_support.h"

namespace tavrune {
namespace {

using test::parseObject;

StoryCampaign load(std::string_view text) {
  return StoryCampaign::fromJson(parseObject(text));
}

TEST(StoryReaderTest, EmptyDocumentHasNoNodesAndEmptyStart) {
  const auto story = load("{}");
  EXPECT_TRUE(story.nodes.empty());
  EXPECT_TRUE(story.milestones.empty());
  EXPECT_EQ(story.startingNode, "");
  EXPECT_EQ(story.chapterTitle, "");
}

TEST(StoryReaderTest, StartingNodeDefaultsToFirstObjectEntryInDocumentOrder) {
  // "junk" is skipped because its value is not an object, so "zeta" is the first real node. Sorted
  // keys would give "alpha", so this also proves that nodes keep document order.
  const auto story = load(R"({"nodes": {"junk": 3, "zeta": {}, "alpha": {}}})");
  EXPECT_EQ(story.startingNode, "zeta");
  ASSERT_EQ(story.nodes.size(), 2u);
  EXPECT_EQ(story.nodes.begin()->first, "zeta");
  // An explicit start wins over the default. A number becomes text, and a name that matches no
  // node is kept as it is rather than replaced.
  EXPECT_EQ(load(R"({"starting_node": 12, "nodes": {"a": {}}})").startingNode, "12");
  EXPECT_EQ(load(R"({"starting_node": "nowhere", "nodes": {"a": {}}})").startingNode, "nowhere");
  // A "nodes" value of the wrong type reads as no nodes, whereas a wrong type for "choices" inside
  // a node throws.
  EXPECT_TRUE(load(R"({"nodes": [1, 2]})").nodes.empty());
}

TEST(StoryReaderTest, NodeAndChoiceDefaultsAndTextForms) {
  const auto story = load(R"({"chapter_title": 3, "nodes": {"hall": {
      "id": 7, "text": true,
      "description_segments": [{"text": "A"}, "skip", {"text": "B", "condition": ""}],
      "choices": [{"text": "Go", "target_node": "yard", "conditions": [null, 5, "flags.x"],
                   "actions": [{"type": "SET_FLAG"}, 4], "roll_details": "bad", "lock_reason": 1}, "skip"],
      "assets": {"location": "Hall", "gone": null, "n": 2}}}})");
  EXPECT_EQ(story.chapterTitle, "3");
  const StoryNode& node = *story.nodes.find("hall");
  EXPECT_EQ(node.id, "7");
  EXPECT_EQ(node.text, "true");
  EXPECT_FALSE(node.title.has_value());
  ASSERT_EQ(node.descriptionSegments.size(), 2u);
  // A missing condition becomes "always", but one that is present and empty stays empty.
  EXPECT_EQ(node.descriptionSegments[0].condition, "always");
  EXPECT_EQ(node.descriptionSegments[1].condition, "");
  ASSERT_EQ(node.choices.size(), 1u);
  const Choice& choice = node.choices[0];
  EXPECT_EQ(choice.type, "navigate");
  EXPECT_EQ(choice.id, "");
  // A "roll_details" that is not an object counts as absent; only wrong types inside an object
  // throw.
  EXPECT_FALSE(choice.rollDetails.has_value());
  // Every element of "conditions" is kept as text, even null, while "actions" drops its non-object
  // element 4.
  EXPECT_EQ(choice.conditions, (std::vector<std::string>{"null", "5", "flags.x"}));
  ASSERT_EQ(choice.actions.size(), 1u);
  EXPECT_TRUE(choice.actions[0].value.is_null());
  EXPECT_EQ(choice.lockReason, "1");
  // Of the three assets the null one is dropped and the number is stored as the text "2", which
  // leaves two.
  EXPECT_EQ(node.assets.size(), 2u);
  EXPECT_EQ(*node.assets.find("n"), "2");
  EXPECT_FALSE(node.assets.contains("gone"));
}

TEST(StoryReaderTest, RollDetailsDefaultsAndStrictness) {
  const auto story =
      load(R"({"nodes": {"a": {"choices": [{"type": "roll", "roll_details": {}}]}}})");
  // The dereference relies on an empty "roll_details" object still producing a value, with every
  // field at its default.
  const RollDetails& roll = *story.nodes.find("a")->choices[0].rollDetails;
  EXPECT_EQ(roll.attribute, "dexterity");
  EXPECT_FALSE(roll.skill.has_value());
  EXPECT_EQ(roll.dc, 10);
  EXPECT_EQ(roll.successNode, "");
  EXPECT_TRUE(roll.successActions.empty());
}

TEST(StoryReaderTest, WrongTypesRejectTheWholeDocument) {
  // Each row puts a wrong type under one key. Roll details are stricter than their surroundings:
  // the attribute 3 is not turned into text as a node's id would be, a fractional dc is refused,
  // and the stray "x" in "success_actions" throws where a choice's own "actions" would skip it.
  const char* rejected[] = {
      R"({"nodes": {"a": {"choices": "none"}}})",
      R"({"nodes": {"a": {"description_segments": {}}}})",
      R"({"nodes": {"a": {"choices": [{"conditions": "flags.x"}]}}})",
      R"({"nodes": {"a": {"choices": [{"actions": 1}]}}})",
      R"({"nodes": {"a": {"choices": [{"roll_details": {"dc": 12.5}}]}}})",
      R"({"nodes": {"a": {"choices": [{"roll_details": {"attribute": 3}}]}}})",
      R"({"nodes": {"a": {"choices": [{"roll_details": {"skill": false}}]}}})",
      R"({"nodes": {"a": {"choices": [{"roll_details": {"success_actions": [{}, "x"]}}]}}})",
      R"({"nodes": {"a": {"choices": [{"roll_details": {"failure_actions": {}}}]}}})",
      R"({"milestones": {"m": {"is_secret": "yes"}}})",
      R"({"milestones": {"m": {"title": 1}}})",
      R"({"npcs": {"n": {"disposition": 2}}})",
  };
  for (const char* text : rejected) EXPECT_THROW(load(text), JsonTypeError) << text;
}

TEST(StoryReaderTest, TypeErrorNamesTheNodeAndKey) {
  try {
    load(R"({"nodes": {"gate": {"choices": [{"roll_details": {"dc": 1.5}}]}}})");
    // Reached only when load() returns without throwing.
    FAIL();
  } catch (const JsonTypeError& error) {
    const std::string message = error.what();
    // The message has to carry both the node's key and the quoted name of the offending field; the
    // rest of the wording is free.
    EXPECT_NE(message.find("gate"), std::string::npos) << message;
    EXPECT_NE(message.find("\"dc\""), std::string::npos) << message;
  }
}

TEST(StoryReaderTest, MilestonesAndNpcsFallBackToTheirIds) {
  const auto story = load(R"({"milestones": {"find_key": {"discovered_flag": "has_key"}, "bad": 1},
                             "npcs": {"warden": {}}})");
  // "bad" is dropped because its value is not an object, so one of the two milestones remains.
  ASSERT_EQ(story.milestones.size(), 1u);
  const auto& milestone = *story.milestones.find("find_key");
  EXPECT_EQ(milestone.title, "find_key");
  EXPECT_EQ(milestone.discoveredFlag, "has_key");
  // The comparison is on the exact text, so the order of the keys is checked along with their
  // values.
  EXPECT_EQ(
      json::serialize(milestone.toJson()),
      R"({"title":"find_key","description":"","is_required":false,"is_secret":false,"discovered_flag":"has_key"})");
  const auto npc = NpcRecord::fromJson("warden", json::object());
  EXPECT_EQ(
      json::serialize(npc.toJson()),
      R"({"name":"warden","title":"","appearance":"","disposition":"neutral","location_room_id":"","asset":""})");
}

TEST(StoryNodeTest, RoomNameRules) {
  struct Case {
    const char* node;
    const char* expected;
  };
  // The rows follow the order of preference: the location asset, the name asset, the title, then
  // the id made readable. An empty string counts as missing at each step. In "old_mill__gate" each
  // underscore becomes one space and each word gets a capital, so the double underscore leaves two
  // spaces.
  const Case cases[] = {
      {R"({"id": "x", "title": "T", "assets": {"location": "Crypt", "name": "N"}})", "Crypt"},
      {R"({"id": "x", "title": "T", "assets": {"location": "", "name": "Nave"}})", "Nave"},
      {R"({"id": "x", "title": "Title", "assets": {"location": ""}})", "Title"},
      {R"({"id": "old_mill__gate", "title": ""})", "Old Mill  Gate"},
      {R"({})", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StoryNode::fromJson(parseObject(c.node)).roomName(), c.expected) << c.node;
}

}  // namespace
}  // namespace tavrune

namespace tavrune {
namespace {

TEST(StoryReaderTest, FromTextReadsObjectsEmptiesOtherValuesAndRejectsBrokenText) {
  EXPECT_EQ(StoryCampaign::fromText(R"({"nodes": {"a": {"text": "A"}}})").nodes.find("a")->text,
            "A");
  // Valid JSON that is not an object gives an empty campaign; only text that cannot be parsed, the
  // empty text included, throws.
  EXPECT_TRUE(StoryCampaign::fromText("[1, 2]").nodes.empty());
  EXPECT_TRUE(StoryCampaign::fromText("\"story\"").nodes.empty());
  EXPECT_THROW(StoryCampaign::fromText(R"({"nodes": )"), JsonTypeError);
  EXPECT_THROW(StoryCampaign::fromText(""), JsonTypeError);
  // Editors may put a byte-order mark before the document.
  EXPECT_EQ(StoryCampaign::fromText("\xEF\xBB\xBF{\"starting_node\": \"a\"}").startingNode, "a");
}

}  // namespace
}  // namespace tavrune
