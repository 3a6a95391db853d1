#pragma once

// Records of a story document: one chapter's graph of nodes, its choices,
// dice checks, actions, milestones and non-player characters.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/json_helpers.h"
#include "models/ordered_map.h"

namespace tavrune {

// One effect of a choice or a roll outcome; applied by the engine.
struct GameAction {
  std::string type;                        // "type", text form, ""
  std::optional<std::string> key;          // "key", text form
  json::value value;                       // "value" as decoded; null when absent
  std::optional<std::string> formula;      // "formula", text form
  std::optional<std::string> description;  // "description", text form
  std::optional<std::string> asset;        // "asset", text form

  static GameAction fromJson(const json::object& object);
};

// The dice check of a roll choice.
struct RollDetails {
  std::string attribute = "dexterity";
  std::optional<std::string> skill;
  std::int64_t dc = 10;
  std::string successNode;
  std::string failureNode;
  std::vector<GameAction> successActions;
  std::vector<GameAction> failureActions;

  static RollDetails fromJson(const json::object& object);
};

// An option offered at a node.
struct Choice {
  std::string id;
  std::string text;
  std::string targetNode;
  std::string type = "navigate";
  std::optional<RollDetails> rollDetails;
  std::vector<std::string> conditions;
  std::vector<GameAction> actions;
  std::optional<std::string> lockReason;

  static Choice fromJson(const json::object& object);
};

// A conditional piece of a node's description.
struct DescriptionSegment {
  std::string text;
  std::string condition = "always";

  static DescriptionSegment fromJson(const json::object& object);
};

// One scene of a story.
struct StoryNode {
  std::string id;
  std::optional<std::string> title;
  std::string text;
  std::vector<DescriptionSegment> descriptionSegments;
  std::vector<Choice> choices;
  OrderedMap<std::string> assets;

  static StoryNode fromJson(const json::object& object);

  // The room this node takes place in: assets "location", else "name", else
  // the title, else the readable form of the node's own "id".
  std::string roomName() const;
};

// A quest milestone of a chapter.
struct MilestoneMetadata {
  std::string title;
  std::string description;
  bool isRequired = false;
  bool isSecret = false;
  std::optional<std::string> discoveredNode;
  std::optional<std::string> discoveredFlag;

  static MilestoneMetadata fromJson(std::string_view id, const json::object& object);
  json::object toJson() const;
};

// A non-player character of a chapter (validated on reading, not kept in the story).
struct NpcRecord {
  std::string name;
  std::string title;
  std::string appearance;
  std::string disposition = "neutral";
  std::string locationRoomId;
  std::string asset;

  static NpcRecord fromJson(std::string_view id, const json::object& object);
  json::object toJson() const;
};

// A whole story document: the content of one chapter.
struct StoryCampaign {
  std::string chapterTitle;
  std::string startingNode;
  OrderedMap<StoryNode> nodes;
  OrderedMap<MilestoneMetadata> milestones;

  // Reads the document; throws JsonTypeError when a strict key has the wrong type.
  static StoryCampaign fromJson(const json::object& object);
  // Decodes and reads a story document's text. A JSON value other than an
  // object gives a story without nodes; text that is not JSON, like a wrong
  // type, throws JsonTypeError.
  static StoryCampaign fromText(std::string_view text);
};

}  // namespace tavrune
