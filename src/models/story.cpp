/*
 * Builds story records from a JSON document and writes milestone and character records back to
 * JSON. StoryCampaign::fromText parses the text and passes the object to StoryCampaign::fromJson,
 * which descends through nodes to their segments and choices, and from choices to actions and roll
 * details. Nodes, choices and actions take nearly any scalar in text form, whereas roll details,
 * milestones and characters throw JsonTypeError on a wrong type. withContext adds the id of the
 * node, milestone or character to such an error on its way out.
 */
#include "models/story.h"

namespace tavrune {

namespace {

// Reads the object elements of an optional list, skipping any other element.
template <class Record, class Read>
std::vector<Record> readSkippingList(const json::object& object, std::string_view key, Read read) {
  // An absent or null list gives an empty vector, but a value that is not a list still throws in
  // readOptionalList.
  std::vector<Record> records;
  if (const json::array* list = readOptionalList(object, key)) {
    records.reserve(list->size());
    for (const auto& element : *list) {
      if (element.is_object()) records.push_back(read(element.get_object()));
    }
  }
  return records;
}

// Reads an optional list whose elements must all be objects.
std::vector<GameAction> readStrictActions(const json::object& object, std::string_view key) {
  std::vector<GameAction> actions;
  if (const json::array* list = readOptionalList(object, key)) {
    actions.reserve(list->size());
    for (const auto& element : *list) {
      // One bad element fails the whole list. The added brackets show that an element is at fault:
      // "success_actions[]" must be an object, not a string.
      if (!element.is_object()) throwTypeError(std::string(key) + "[]", "an object", element);
      actions.push_back(GameAction::fromJson(element.get_object()));
    }
  }
  return actions;
}

// Runs read and, when it throws a type error, names where in the document it happened.
template <class Read>
auto withContext(std::string_view where, std::string_view id, Read read) {
  // Only JsonTypeError is rewritten; other exceptions pass through unchanged. A wrong dc inside a
  // node with the key cellar is reported as: node "cellar": "dc" must be a whole number, not a
  // string.
  try {
    return read();
  } catch (const JsonTypeError& error) {
    throw JsonTypeError(std::string(where) + " \"" + std::string(id) + "\": " + error.what());
  }
}

}  // namespace

GameAction GameAction::fromJson(const json::object& object) {
  GameAction action;
  action.type = readTextForm(object, "type", "");
  action.key = readOptionalTextForm(object, "key");
  // Assigned as JSON rather than turned into text, so a number or boolean keeps its kind. A JSON
  // null counts as absent and leaves the field untouched.
  if (const json::value* value = member(object, "value")) action.value = *value;
  action.formula = readOptionalTextForm(object, "formula");
  action.description = readOptionalTextForm(object, "description");
  action.asset = readOptionalTextForm(object, "asset");
  return action;
}

// Read strictly, unlike the choice around it: a dc of "12" or 12.0 throws instead of being
// converted. An empty object is accepted and gives a dexterity check against 10 with empty target
// nodes.
RollDetails RollDetails::fromJson(const json::object& object) {
  RollDetails details;
  details.attribute = readStrictText(object, "attribute", "dexterity");
  details.skill = readOptionalStrictText(object, "skill");
  details.dc = readStrictInteger(object, "dc", 10);
  details.successNode = readStrictText(object, "success_node", "");
  details.failureNode = readStrictText(object, "failure_node", "");
  details.successActions = readStrictActions(object, "success_actions");
  details.failureActions = readStrictActions(object, "failure_actions");
  return details;
}

Choice Choice::fromJson(const json::object& object) {
  Choice choice;
  choice.id = readTextForm(object, "id", "");
  choice.text = readTextForm(object, "text", "");
  choice.targetNode = readTextForm(object, "target_node", "");
  choice.type = readTextForm(object, "type", "navigate");
  // A roll_details value that is not an object is ignored and leaves rollDetails unset, so a
  // choice can have any type without having roll details. Once it is an object, its members are
  // checked strictly.
  if (const json::value* roll = member(object, "roll_details");
      roll != nullptr && roll->is_object()) {
    choice.rollDetails = RollDetails::fromJson(roll->get_object());
  }
  if (const json::array* conditions = readOptionalList(object, "conditions")) {
    choice.conditions.reserve(conditions->size());
    for (const auto& condition : *conditions) {
      // List elements do not pass through member, so a null is not dropped here but becomes the
      // condition "null", just as true becomes "true".
      choice.conditions.push_back(condition.is_string() ? std::string(condition.get_string())
                                                        : textForm(condition));
    }
  }
  // Elements that are not objects are skipped here, while the success and failure actions of a
  // roll reject them.
  choice.actions = readSkippingList<GameAction>(object, "actions", GameAction::fromJson);
  choice.lockReason = readOptionalTextForm(object, "lock_reason");
  return choice;
}

DescriptionSegment DescriptionSegment::fromJson(const json::object& object) {
  DescriptionSegment segment;
  segment.text = readTextForm(object, "text", "");
  // Only an absent or null condition becomes "always"; an empty string is kept.
  segment.condition = readTextForm(object, "condition", "always");
  return segment;
}

StoryNode StoryNode::fromJson(const json::object& object) {
  StoryNode node;
  // Taken from the node's own member, not from the key it is stored under in the campaign, so the
  // two can differ and this one can be empty.
  node.id = readTextForm(object, "id", "");
  node.title = readOptionalTextForm(object, "title");
  node.text = readTextForm(object, "text", "");
  node.descriptionSegments = readSkippingList<DescriptionSegment>(object, "description_segments",
                                                                  DescriptionSegment::fromJson);
  node.choices = readSkippingList<Choice>(object, "choices", Choice::fromJson);
  if (const json::value* assets = member(object, "assets");
      assets != nullptr && assets->is_object()) {
    for (const auto& entry : assets->get_object()) {
      // Skipping null makes such an asset look absent to find; textForm would otherwise store the
      // text "null".
      if (entry.value().is_null()) continue;
      node.assets.insertOrAssign(std::string(entry.key()),
                                 entry.value().is_string() ? std::string(entry.value().get_string())
                                                           : textForm(entry.value()));
    }
  }
  return node;
}

// Takes the first non-empty text among the location asset, the name asset and the title, then
// falls back on the id. With an empty location, no name and the title "Mill", the result is
// "Mill"; with no title either, the id old_mill gives "Old Mill".
std::string StoryNode::roomName() const {
  if (const std::string* location = assets.find("location");
      location != nullptr && !location->empty()) {
    return *location;
  }
  if (const std::string* name = assets.find("name"); name != nullptr && !name->empty())
    return *name;
  if (title && !title->empty()) return *title;
  return readableId(id);
}

MilestoneMetadata MilestoneMetadata::fromJson(std::string_view id, const json::object& object) {
  MilestoneMetadata milestone;
  // The id stands in for a missing title, while an empty title is kept.
  milestone.title = readStrictText(object, "title", id);
  milestone.description = readStrictText(object, "description", "");
  milestone.isRequired = readStrictBool(object, "is_required", false);
  milestone.isSecret = readStrictBool(object, "is_secret", false);
  milestone.discoveredNode = readOptionalStrictText(object, "discovered_node");
  milestone.discoveredFlag = readOptionalStrictText(object, "discovered_flag");
  return milestone;
}

// Uses the same keys as fromJson. The optional members are left out when unset rather than written
// as empty text, so that reading the object back leaves them unset too.
json::object MilestoneMetadata::toJson() const {
  json::object out;
  out["title"] = title;
  out["description"] = description;
  out["is_required"] = isRequired;
  out["is_secret"] = isSecret;
  if (discoveredNode) out["discovered_node"] = *discoveredNode;
  if (discoveredFlag) out["discovered_flag"] = *discoveredFlag;
  return out;
}

NpcRecord NpcRecord::fromJson(std::string_view id, const json::object& object) {
  NpcRecord npc;
  npc.name = readStrictText(object, "name", id);
  npc.title = readStrictText(object, "title", "");
  npc.appearance = readStrictText(object, "appearance", "");
  npc.disposition = readStrictText(object, "disposition", "neutral");
  npc.locationRoomId = readStrictText(object, "location_room_id", "");
  npc.asset = readStrictText(object, "asset", "");
  return npc;
}

// Writes all the members even when empty, since an empty string counts as present on reading: an
// empty name stays empty instead of turning into the id.
json::object NpcRecord::toJson() const {
  json::object out;
  out["name"] = name;
  out["title"] = title;
  out["appearance"] = appearance;
  out["disposition"] = disposition;
  out["location_room_id"] = locationRoomId;
  out["asset"] = asset;
  return out;
}

// Throws on the first type error, so the caller gets either a whole campaign or none.
StoryCampaign StoryCampaign::fromJson(const json::object& object) {
  StoryCampaign campaign;
  // Maps keyed by id: a value that is not an object makes the map empty; an
  // entry whose value is not an object is skipped.
  auto entriesOf = [&](std::string_view key) -> const json::object* {
    const json::value* value = member(object, key);
    return value != nullptr && value->is_object() ? &value->get_object() : nullptr;
  };
  if (const json::object* nodes = entriesOf("nodes")) {
    campaign.nodes.reserve(nodes->size());
    for (const auto& entry : *nodes) {
      if (!entry.value().is_object()) continue;
      std::string id(entry.key());
      // The map key is the document's key, and insertion follows document order, which the
      // fallback for the starting node relies on.
      campaign.nodes.insertOrAssign(id, withContext("node", id, [&] {
                                      return StoryNode::fromJson(entry.value().get_object());
                                    }));
    }
  }
  if (const json::object* milestones = entriesOf("milestones")) {
    for (const auto& entry : *milestones) {
      if (!entry.value().is_object()) continue;
      std::string id(entry.key());
      campaign.milestones.insertOrAssign(id, withContext("milestone", id, [&] {
                                           return MilestoneMetadata::fromJson(
                                               id, entry.value().get_object());
                                         }));
    }
  }
  // Non-player characters are validated like the rest but not kept.
  if (const json::object* npcs = entriesOf("npcs")) {
    for (const auto& entry : *npcs) {
      if (!entry.value().is_object()) continue;
      std::string id(entry.key());
      // The result is dropped; the call matters for its exception, so a character with a numeric
      // name still fails the whole story.
      withContext("npc", id, [&] { return NpcRecord::fromJson(id, entry.value().get_object()); });
    }
  }
  campaign.chapterTitle = readTextForm(object, "chapter_title", "");
  // Must follow the reading of the nodes, because the fallback is the key of the first one kept.
  // An explicit starting_node is not checked against the nodes, and with neither present the field
  // keeps its default.
  if (auto starting = readOptionalTextForm(object, "starting_node")) {
    campaign.startingNode = std::move(*starting);
  } else if (!campaign.nodes.empty()) {
    campaign.startingNode = campaign.nodes.front().first;
  }
  return campaign;
}

StoryCampaign StoryCampaign::fromText(std::string_view text) {
  // The decoded document only lives while the records are read, so it is
  // allocated from one arena that is released at once.
  json::monotonic_resource arena;
  boost::system::error_code error;
  // document uses the arena's memory, so the arena has to be declared first: locals are destroyed
  // in reverse order, and it must outlive the document.
  const json::value document = json::parse(withoutByteOrderMark(text), error, &arena);
  if (error) throw JsonTypeError("the story document is not valid JSON: " + error.message());
  // Valid JSON that is not an object, such as [], gives a default campaign instead of the error
  // that parseJsonObject would throw.
  return document.is_object() ? fromJson(document.get_object()) : StoryCampaign();
}

}  // namespace tavrune
