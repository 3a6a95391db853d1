/*
 * Checks a campaign by exploring it instead of playing it. Checker reads the manifest and each
 * chapter's story, turns choices into edges between nodes, and learns what actions do by running
 * them on a probe player. It then walks each chapter twice, first ignoring conditions and then
 * with the flags and items that could be available, and finally compares what the campaign sets
 * and gives with what it tests and requires. The passes share sets filled along the way, so their
 * order in run matters. Findings and dice odds collect in one CheckReport, which can be written as
 * JSON.
 */
#include "authoring/campaign_check.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/conditions.h"
#include "engine/dice.h"
#include "engine/saturating_math.h"
#include "engine/ultimate_game_engine.h"
#include "models/game_state.h"
#include "platform/platform.h"
#include "services/asset_bundle.h"
#include "services/chapter_story.h"
#include "services/character_storage_service.h"
#include "state/game_controller.h"

namespace tavrune {

namespace {

constexpr std::string_view kManifestFile = "campaign.json";

bool isAdvanceType(std::string_view type) {
  return type == "next_chapter" || type == "advance_chapter";
}

// Either the id or the type marks a restart. describeChoice gives such a choice no edges, so it
// neither makes a node reachable nor finishes a chapter.
bool isRestart(const Choice& choice) {
  return choice.id == "restart_chapter" || choice.type == "restart";
}

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Where a finding stands.
struct Place {
  std::string file;
  // Empty for a finding about a whole file; choice is likewise empty for one about a whole node.
  std::string node;
  std::string choice;
};

// What a list of actions does, found by playing it on a probe player through
// the engine itself, so the checker reads actions exactly as play does.
struct Effect {
  std::vector<std::string> flagsSet;   // every flag the actions set, to any value
  std::vector<std::string> flagsTrue;  // those that end up true
  // What the probe holds after the whole list, so an item given and taken away again within the
  // list is absent.
  std::vector<std::string> itemsAdded;
  std::vector<std::string> itemsRemoved;
  // Judged by the health left at the end: damage that later actions of the list heal in full does
  // not count.
  bool damages = false;
  bool completes = false;  // the campaign counts as completed afterwards
};

// One engine and one player serve all probes, so whatever an action can change and effectOf reads
// has to be put back before each use; reset and the health assignment do that. The fixed seed
// makes rolled amounts repeat from one run of the checker to the next.
class ActionProbe {
 public:
  ActionProbe()
      : engine_(std::make_shared<PlayerState>(), std::make_shared<const StoryCampaign>(),
                std::make_shared<SeededRandomSource>(1)) {}

  Effect effectOf(const std::vector<const GameAction*>& actions) {
    constexpr std::int64_t kHealth = 1'000'000'000;
    PlayerState& player = *engine_.playerState();
    Effect effect;
    reset(player);
    player.protagonist.health = Health{kHealth, kHealth};
    for (const GameAction* action : actions) engine_.processAction(*action);
    for (const auto& [key, value] : player.flags) {
      effect.flagsSet.push_back(key);
      if (value) effect.flagsTrue.push_back(key);
    }
    for (const auto& item : player.inventory) effect.itemsAdded.push_back(item.id);
    effect.damages = player.protagonist.health.current < kHealth;
    effect.completes = isCampaignCompleted(player.flags);
    // An item is removed by an action that leaves a held stack of it gone.
    for (const GameAction* action : actions) {
      // An action without a key names no item to hold, so it cannot be tried this way. The others
      // run alone on an inventory with just that item: if it ends empty, the action removed it,
      // while one that adds the item leaves it filled.
      if (!action->key) continue;
      reset(player);
      InventoryItem held;
      held.id = *action->key;
      player.inventory.push_back(held);
      engine_.processAction(*action);
      if (player.inventory.empty()) effect.itemsRemoved.push_back(*action->key);
    }
    return effect;
  }

 private:
  static void reset(PlayerState& player) {
    player.flags = {};
    player.inventory.clear();
    player.wealth = 0;
    player.protagonist.baseArmorClass = 0;
  }

  UltimateGameEngine engine_;
};

// One way out of a choice: a move to a node (none for a chapter advance) with
// what the actions on the way do.
struct Edge {
  // Empty for an advance. It may name a node that does not exist, so the walks look it up in
  // Chapter::index before using it.
  std::string target;
  bool advance = false;
  Effect effect;
};

struct ChoiceInfo {
  const Choice* choice = nullptr;
  // For a dice check the success edge comes first and the failure edge second; checkChapterLocally
  // picks the field name for its message by this position.
  std::vector<Edge> edges;
};

struct NodeInfo {
  const std::string* id = nullptr;
  const StoryNode* node = nullptr;
  std::vector<ChoiceInfo> choices;
};

// The node and choice pointers and the index keys refer into story, which keeps them valid. A
// chapter whose story could not be read keeps a null story, and the later passes skip it.
struct Chapter {
  const ChapterManifest* manifest = nullptr;
  std::string file;
  std::shared_ptr<const StoryCampaign> story;
  bool isLast = false;
  std::vector<NodeInfo> nodes;
  std::unordered_map<std::string_view, std::size_t> index;  // node id -> nodes index
};

// What flags and items can possibly be at some moment of play. Flags start
// false and a restart clears them, so a flag can always be false; an item
// can be absent unless it is in the starting inventory and nothing removes it.
struct Possibilities {
  std::unordered_set<std::string> flagsTrue;
  std::unordered_set<std::string> itemsHeld;
  std::unordered_set<std::string> startingItems;
  std::unordered_set<std::string> itemsRemoved;

  // Returns whether anything was new. The sets grow and never shrink, so the search in
  // followPossibilities reaches a state where nothing changes. The |= form runs each insertion
  // even after changed is true.
  bool add(const Effect& effect) {
    bool changed = false;
    for (const auto& flag : effect.flagsTrue) changed |= flagsTrue.insert(flag).second;
    for (const auto& item : effect.itemsAdded) changed |= itemsHeld.insert(item).second;
    for (const auto& item : effect.itemsRemoved) changed |= itemsRemoved.insert(item).second;
    return changed;
  }

  bool conditionPossible(std::string_view condition) const {
    // A term's value before its "!": a negated test is possible when the
    // flag can be false or the item absent, so its value reads false then.
    return evaluateConditionWith(condition, [&](const ConditionTerm& term) {
      const std::string name(term.name);
      if (term.kind == ConditionTerm::Kind::Flag) {
        return term.negated ? false : flagsTrue.contains(name);
      }
      // A starting item reads as present until some reached action can remove it. With a key in
      // the starting inventory, a condition asking for its absence is impossible at first and
      // becomes possible once itemsRemoved contains the key.
      if (term.negated) return startingItems.contains(name) && !itemsRemoved.contains(name);
      return itemsHeld.contains(name);
    });
  }

  // Conditions are judged one by one, so a choice that wants a flag true in one and false in
  // another still passes. The result leans towards possible: a refusal is firm, an acceptance is
  // not proof. No conditions means possible.
  bool choicePossible(const Choice& choice) const {
    return std::all_of(choice.conditions.begin(), choice.conditions.end(),
                       [&](const std::string& condition) { return conditionPossible(condition); });
  }
};

// Maps from a name to the first place it was seen, in the order first seen.
template <class Value>
class FirstSeen {
 public:
  // The index refuses a key it already has, so the vector keeps one entry per key: a flag noted at
  // node a and later at node b stays with a. Iterating the vector, not the hash map, gives
  // findings a stable order.
  void emplace(const std::string& key, Value value) {
    if (index_.emplace(key, entries_.size()).second) entries_.emplace_back(key, std::move(value));
  }
  bool contains(const std::string& key) const { return index_.contains(key); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::pair<std::string, Value>> entries_;
};

class Checker {
 public:
  Checker(const Environment& environment, const CampaignManifest& campaign, const Protagonist& hero)
      : environment_(environment), campaign_(campaign), hero_(hero) {}

  // checkManifest must run first for the starting items, readChapter before the passes that walk
  // nodes, and checkChapterLocally before followPossibilities, which reads the reachability it
  // stores. checkCampaignWide needs the sets complete. The report is moved out at the end, so a
  // Checker is good for one run.
  CheckReport run() {
    report_.campaignId = campaign_.id;
    report_.campaignTitle = campaign_.title;
    report_.heroName = hero_.name;
    checkDefaultHero();
    checkManifest();
    loadChapters();
    for (auto& chapter : chapters_) readChapter(chapter);
    for (auto& chapter : chapters_) checkChapterLocally(chapter);
    followPossibilities();
    checkCampaignWide();
    return std::move(report_);
  }

 private:
  void error(std::string code, std::string message, const Place& place) {
    report_.errors.push_back(
        {std::move(code), std::move(message), place.file, place.node, place.choice});
  }
  void warning(std::string code, std::string message, const Place& place) {
    report_.warnings.push_back(
        {std::move(code), std::move(message), place.file, place.node, place.choice});
  }

  // The campaign-relative name of a location the campaign's files are read from.
  std::string relative(const std::string& location) const {
    // The slash is part of the prefix so that a campaign at a/b does not claim files under a/bc.
    const std::string prefix = campaign_.path + "/";
    if (location.starts_with(prefix)) return location.substr(prefix.size());
    return location;
  }

  // Whether a picture reference names something that can be loaded. Network
  // addresses and a character's own files are not looked at.
  bool pictureExists(const std::string& reference) const {
    if (reference.starts_with("http://") || reference.starts_with("https://") ||
        reference.starts_with("characters/")) {
      return true;
    }
    if (reference.starts_with("assets/")) {
      return environment_.assets && environment_.assets->contains(reference);
    }
    std::error_code error;
    return std::filesystem::is_regular_file(platform::pathFromUtf8(reference), error);
  }

  // An item picture as the save copies it: relative to the campaign folder
  // unless it is an asset, a network address or an absolute path.
  std::string itemPicture(const std::string& asset) const {
    if (asset.starts_with("assets/") || asset.starts_with("http") || asset.starts_with("/")) {
      return asset;
    }
    // A campaign path that ends in a slash would leave a double one: c/ and img/a.png join to
    // c//img/a.png, which the loop reduces to c/img/a.png.
    std::string joined = campaign_.path + "/" + asset;
    std::string collapsed;
    for (char c : joined) {
      if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
      collapsed.push_back(c);
    }
    return collapsed;
  }

  void checkPicture(const std::string& reference, const std::string& what, const Place& place) {
    if (!pictureExists(reference)) {
      error("missing-picture", what + " " + inQuotes(reference) + " names no file", place);
    }
  }

  void checkDefaultHero() {
    // The loaded character is not used; the load is done for the lines it logs. The copied
    // environment catches them in memory, away from the caller's log, and each line becomes an
    // error filed under the manifest.
    auto log = std::make_shared<MemoryDebugLog>();
    Environment quiet = environment_;
    quiet.log = log;
    CharacterStorageService(quiet).loadCampaignDefaultCharacter(campaign_);
    for (const auto& line : log->lines()) {
      error("unreadable-document", line, {std::string(kManifestFile), "", ""});
    }
  }

  void checkManifest() {
    const Place manifest{std::string(kManifestFile), "", ""};
    if (!campaign_.coverAsset.empty() || !campaign_.chapters.empty()) {
      checkPicture(campaign_.resolvedCoverPath(), "the cover", manifest);
    }
    for (const auto& [id, item] : campaign_.items) {
      if (!item.asset.empty()) {
        checkPicture(itemPicture(item.asset), "the picture of item " + inQuotes(id), manifest);
      }
    }
    for (const auto& entry : campaign_.startingInventory) {
      const json::value* id = member(entry, "id");
      if (id == nullptr) continue;
      // An id that is not a string is used in its text form. startingItems_ answers what the
      // player begins with; noteItem also puts the item through the catalogue check.
      const std::string text = id->is_string() ? std::string(id->get_string()) : textForm(*id);
      startingItems_.insert(text);
      noteItem(text, manifest);
    }
  }

  void loadChapters() {
    // Sized once and not grown later, because the address of a Chapter is the key of
    // reachedIgnoringConditions_.
    chapters_.resize(campaign_.chapters.size());
    for (std::size_t i = 0; i < chapters_.size(); ++i) {
      chapters_[i].manifest = &campaign_.chapters[i];
      chapters_[i].isLast = i + 1 == chapters_.size();
    }
  }

  void readChapter(Chapter& chapter) {
    const ChapterManifest& manifest = *chapter.manifest;
    // A provisional name for messages about a story that cannot be found; the location really read
    // replaces it below.
    chapter.file = relative(campaign_.path + "/" + manifest.path + "/story.json");
    const Place place{std::string(kManifestFile), "", ""};
    const std::string missing = "chapter " + inQuotes(manifest.id) + " has no story document (" +
                                chapter.file + ")";
    std::optional<ChapterStoryText> text;
    try {
      if (campaign_.isBundled && environment_.assets) {
        // The bundle is asked with doubled slashes reduced to one, before any reading, so that
        // absence is settled here as missing-story and does not depend on how the reader reports
        // it.
        std::string key;
        for (char c : campaign_.path + "/" + manifest.path + "/story.json") {
          if (c == '/' && !key.empty() && key.back() == '/') continue;
          key.push_back(c);
        }
        if (!environment_.assets->contains(key)) {
          error("missing-story", missing, place);
          return;
        }
      }
      text = readChapterStory(environment_, campaign_, manifest);
    } catch (const std::exception& failure) {
      error("unreadable-document", failure.what(), {chapter.file, "", ""});
      return;
    }
    if (!text) {
      error("missing-story", missing, place);
      return;
    }
    chapter.file = relative(text->location);
    try {
      chapter.story = std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text->text));
    } catch (const std::exception& failure) {
      error("unreadable-document", failure.what(), {chapter.file, "", ""});
      return;
    }
    const StoryCampaign& story = *chapter.story;
    chapter.nodes.reserve(story.nodes.size());
    for (const auto& [id, node] : story.nodes) {
      chapter.index.emplace(id, chapter.nodes.size());
      NodeInfo info;
      info.id = &id;
      info.node = &node;
      chapter.nodes.push_back(std::move(info));
    }
    for (auto& info : chapter.nodes) {
      for (const Choice& choice : info.node->choices) {
        info.choices.push_back(describeChoice(chapter, *info.id, choice));
      }
    }
  }

  // Turns a choice into edges: none for a restart, one for an advance or a navigate, two for a
  // dice check. On the way it notes the actions' flags and items and, for a dice check, appends
  // the hero's odds to the report.
  ChoiceInfo describeChoice(const Chapter& chapter, const std::string& nodeId,
                            const Choice& choice) {
    const Place place{chapter.file, nodeId, choice.id};
    ChoiceInfo info;
    info.choice = &choice;
    std::vector<const GameAction*> common;
    for (const auto& action : choice.actions) common.push_back(&action);
    noteActions(common, place);

    if (isRestart(choice)) return info;
    // In the last chapter an advance has no chapter to lead to, so it falls through to the dice
    // check below.
    if (isAdvanceType(choice.type) && !chapter.isLast) {
      info.edges.push_back({"", true, probe_.effectOf(common)});
      return info;
    }
    if (choice.type == "navigate") {
      info.edges.push_back({choice.targetNode, false, probe_.effectOf(common)});
      return info;
    }
    // Every other type is played as a dice check.
    if (!choice.rollDetails) {
      const std::string why = isAdvanceType(choice.type)
                                  ? "a chapter advance in the last chapter is played as a dice "
                                    "check, and it has no roll_details"
                                  : "the choice of type " + inQuotes(choice.type) +
                                        " is played as a dice check, and it has no roll_details";
      error("roll-without-details", why, place);
      return info;
    }
    const RollDetails& roll = *choice.rollDetails;
    // The choice's own actions run before those of the outcome, so each edge's effect covers both
    // lists in that order.
    std::vector<const GameAction*> success = common;
    for (const auto& action : roll.successActions) success.push_back(&action);
    std::vector<const GameAction*> failure = common;
    for (const auto& action : roll.failureActions) failure.push_back(&action);
    // The common actions were noted above, so just the outcome lists are passed here; including
    // the common ones again would repeat their findings.
    std::vector<const GameAction*> outcomeActions;
    for (const auto& action : roll.successActions) outcomeActions.push_back(&action);
    for (const auto& action : roll.failureActions) outcomeActions.push_back(&action);
    noteActions(outcomeActions, place);
    info.edges.push_back({roll.successNode, false, probe_.effectOf(success)});
    info.edges.push_back({roll.failureNode, false, probe_.effectOf(failure)});

    DiceCheckOdds odds;
    odds.file = chapter.file;
    odds.node = nodeId;
    odds.choice = choice.id;
    odds.attribute = roll.attribute;
    odds.modifier = hero_.attributes.getModifier(roll.attribute);
    odds.skill = roll.skill;
    odds.skillBonus = roll.skill ? hero_.skills.getBonus(*roll.skill) : 0;
    odds.dc = roll.dc;
    odds.successfulFaces = successfulFaces(odds.modifier, odds.skillBonus, odds.dc);
    report_.checks.push_back(std::move(odds));
    return info;
  }

  // Records what actions set and give, and checks their dice formulas and pictures.
  void noteActions(const std::vector<const GameAction*>& actions, const Place& place) {
    // Actions are probed singly here, unlike for edges: a flag one action sets true and the next
    // sets false still enters flagsTrue_, while the effect of the list as a whole leaves it out.
    for (const GameAction* action : actions) {
      const Effect effect = probe_.effectOf({action});
      for (const auto& flag : effect.flagsSet) flagsSet_.emplace(flag, place);
      for (const auto& flag : effect.flagsTrue) flagsTrue_.insert(flag);
      for (const auto& item : effect.itemsAdded) {
        itemsAdded_.insert(item);
        noteItem(item, place);
      }
      for (const auto& item : effect.itemsRemoved) noteItem(item, place);
      const std::string type = toUpperAscii(action->type);
      if (type == "DEAL_DAMAGE" || type == "HEAL") {
        if (const auto formula = UltimateGameEngine::damageFormula(*action);
            formula && formulaRange(*formula) == FormulaRange{0, 0}) {
          error("zero-formula",
                type + " formula " + inQuotes(*formula) + " can only give 0", place);
        }
      }
      if (type == "ADD_INVENTORY" && action->asset && !action->asset->empty()) {
        checkPicture(itemPicture(*action->asset), "the item picture", place);
      }
    }
  }

  void noteItem(const std::string& id, const Place& place) { itemsUsed_.emplace(id, place); }

  void noteCondition(const std::string& condition, const Place& place, const std::string& where) {
    forEachConditionTerm(condition, [&](const ConditionTerm& term) {
      const std::string name(term.name);
      switch (term.kind) {
        case ConditionTerm::Kind::Flag:
          flagsTested_.emplace(name, place);
          break;
        case ConditionTerm::Kind::Item:
          noteItem(name, place);
          // A test for an item's absence does not oblige the campaign to supply it.
          if (!term.negated) itemsRequired_.emplace(name, place);
          break;
        case ConditionTerm::Kind::Unrecognised:
          warning("unrecognised-condition",
                  where + " " + inQuotes(condition) + ": " + inQuotes(term.text) +
                      " is not a form the condition language knows, so it is always true",
                  place);
          break;
        case ConditionTerm::Kind::Always:
          // A wholly empty condition simply means none and passes silently; an empty part inside a
          // longer one is reported.
          if (term.text.empty() && !condition.empty()) {
            warning("unrecognised-condition",
                    where + " " + inQuotes(condition) + " has an empty part, which is always true",
                    place);
          }
          break;
      }
    });
  }

  void checkChapterLocally(Chapter& chapter) {
    if (!chapter.story) return;
    const StoryCampaign& story = *chapter.story;
    GameState pictures = GameState().copyWith(
        {.activeCampaign = std::make_shared<const CampaignManifest>(campaign_),
         .activeChapter = std::make_shared<const ChapterManifest>(*chapter.manifest)});

    for (const auto& [id, milestone] : story.milestones) {
      // A milestone's id doubles as a flag name: checkCampaignWide looks it up among the flags set
      // to true.
      milestones_.emplace(id, Place{chapter.file, "", ""});
      if (milestone.discoveredFlag) discoveryFlags_.emplace(*milestone.discoveredFlag, chapter.file);
    }

    for (const NodeInfo& info : chapter.nodes) {
      const StoryNode& node = *info.node;
      const Place nodePlace{chapter.file, *info.id, ""};
      for (const char* key : {"illustration", "background"}) {
        const std::string* reference = node.assets.find(key);
        if (reference != nullptr && !reference->empty()) {
          checkPicture(pictures.resolveAsset(*reference), std::string("the ") + key, nodePlace);
        }
      }
      for (std::size_t i = 0; i < node.descriptionSegments.size(); ++i) {
        noteCondition(node.descriptionSegments[i].condition, nodePlace,
                      "segment " + std::to_string(i + 1) + " condition");
      }
      for (const ChoiceInfo& choiceInfo : info.choices) {
        const Choice& choice = *choiceInfo.choice;
        const Place place{chapter.file, *info.id, choice.id};
        bool locked = false;
        for (const auto& condition : choice.conditions) {
          noteCondition(condition, place, "condition");
          // Empty and "always" do not lock a choice; one other condition is enough to ask for a
          // lock_reason.
          locked |= !(condition.empty() || condition == "always");
        }
        if (locked && (!choice.lockReason || choice.lockReason->empty())) {
          warning("lock-without-reason",
                  "the choice has conditions but no lock_reason to show while it is locked",
                  place);
        }
        const char* keys[] = {"target_node", "success_node", "failure_node"};
        for (std::size_t e = 0; e < choiceInfo.edges.size(); ++e) {
          const Edge& edge = choiceInfo.edges[e];
          if (edge.advance || chapter.index.contains(edge.target)) continue;
          // A dice check has edge 0 for success_node and edge 1 for failure_node, hence 1 + e. A
          // navigate choice has one edge and uses target_node, even if it carries roll_details.
          const char* key = choice.rollDetails && choice.type != "navigate" ? keys[1 + e] : keys[0];
          error("missing-node",
                std::string(key) + " " + inQuotes(edge.target) + " names no node of the chapter",
                place);
        }
      }
    }

    // Stops here because the walk starts with index.at, which throws for an unknown node.
    // followPossibilities tests the same thing and so does not ask for the reachability left
    // unstored.
    if (!chapter.index.contains(story.startingNode)) {
      error("missing-start",
            "the starting node " + inQuotes(story.startingNode) + " names no node of the chapter",
            {chapter.file, "", ""});
      return;
    }

    // Reachable from the start along every choice, ignoring conditions.
    const std::vector<bool> reached = reachableIgnoringConditions(chapter);
    std::map<std::string, bool> roomReached;
    for (std::size_t i = 0; i < chapter.nodes.size(); ++i) {
      const std::string room = chapter.nodes[i].node->roomName();
      // A room counts as reached when one of its nodes is. The map starts a new room at false.
      roomReached[room] = roomReached[room] || reached[i];
      if (!reached[i]) {
        warning("unreachable-node", "no choice leads here from the start " +
                                        inQuotes(story.startingNode),
                {chapter.file, *chapter.nodes[i].id, ""});
      }
    }
    for (const auto& [room, any] : roomReached) {
      if (!any && !room.empty()) {
        warning("unreachable-room",
                "no node of the room " + inQuotes(room) + " can be reached from the start",
                {chapter.file, "", ""});
      }
    }
    reachedIgnoringConditions_[&chapter] = reached;
    checkDeadEnds(chapter, reached);
  }

  std::vector<bool> reachableIgnoringConditions(const Chapter& chapter) const {
    std::vector<bool> reached(chapter.nodes.size(), false);
    const std::size_t start = chapter.index.at(chapter.story->startingNode);
    reached[start] = true;
    spread(chapter, reached, {start});
    return reached;
  }

  // Marks every node reachable from the queued ones (already marked) through
  // the choices' targets within the chapter, whatever their conditions.
  static void spread(const Chapter& chapter, std::vector<bool>& marked,
                     std::deque<std::size_t> queue) {
    // A node is marked as it is queued, so it enters the queue at most once and loops in the story
    // end. Advances leave the chapter and unknown targets are reported elsewhere, so both are
    // skipped.
    while (!queue.empty()) {
      const std::size_t at = queue.front();
      queue.pop_front();
      for (const ChoiceInfo& choice : chapter.nodes[at].choices) {
        for (const Edge& edge : choice.edges) {
          const auto target = chapter.index.find(edge.target);
          if (edge.advance || target == chapter.index.end() || marked[target->second]) continue;
          marked[target->second] = true;
          queue.push_back(target->second);
        }
      }
    }
  }

  // A node without choices is where a game ends: a death (a choice that
  // hurts leads there), an ending (the campaign is completed on the way
  // there), or else a place where the player is stuck.
  void checkDeadEnds(const Chapter& chapter, const std::vector<bool>& reached) {
    std::vector<bool> death(chapter.nodes.size(), false);
    std::vector<bool> afterCompletion(chapter.nodes.size(), false);
    std::deque<std::size_t> queue;
    for (const NodeInfo& info : chapter.nodes) {
      for (const ChoiceInfo& choice : info.choices) {
        for (const Edge& edge : choice.edges) {
          const auto target = chapter.index.find(edge.target);
          if (edge.advance || target == chapter.index.end()) continue;
          // One harmful way in is enough to call the node a death. Unlike completion, this does
          // not spread to the nodes after it.
          if (edge.effect.damages) death[target->second] = true;
          if (edge.effect.completes && !afterCompletion[target->second]) {
            afterCompletion[target->second] = true;
            queue.push_back(target->second);
          }
        }
      }
    }
    // Completion carries on: if the edge into A completes the campaign and A leads to B, a B
    // without choices is an ending.
    spread(chapter, afterCompletion, std::move(queue));
    for (std::size_t i = 0; i < chapter.nodes.size(); ++i) {
      // A node with choices is not reported here even if they are locked, and an unreached one
      // already has its own warning.
      if (!chapter.nodes[i].node->choices.empty() || !reached[i] || death[i] || afterCompletion[i])
        continue;
      warning("dead-end",
              "the node has no choices and is neither a death nor an ending: a player there is "
              "stuck",
              {chapter.file, *chapter.nodes[i].id, ""});
    }
  }

  // Plays the chapters in order over what flags and items can possibly be
  // set, honouring every condition that way: nodes only reachable through
  // conditions that can never hold are locked, and a chapter whose advance
  // (or, in the last chapter, whose completion) is never reached cannot be
  // finished.
  void followPossibilities() {
    // Declared outside the loop, so what an earlier chapter can set or give is still possible in
    // the later ones.
    Possibilities possible;
    possible.startingItems = startingItems_;
    possible.itemsHeld = startingItems_;
    for (Chapter& chapter : chapters_) {
      if (!chapter.story || !chapter.index.contains(chapter.story->startingNode)) continue;
      std::vector<bool> reached(chapter.nodes.size(), false);
      std::deque<std::size_t> queue;
      std::vector<std::pair<std::size_t, std::size_t>> blocked;  // node, choice
      bool finished = false;
      // Follows each edge of a possible choice, both outcomes for a dice check. The return value
      // tells of new flags or items; new nodes show up in the queue instead.
      const auto take = [&](const ChoiceInfo& choice) {
        bool changed = false;
        for (const Edge& edge : choice.edges) {
          changed |= possible.add(edge.effect);
          if (edge.advance && !chapter.isLast) finished = true;
          // Completing the campaign finishes the last chapter; in an earlier one it does not
          // count, as an advance is needed there.
          if (edge.effect.completes && chapter.isLast) finished = true;
          const auto target = chapter.index.find(edge.target);
          if (edge.advance || target == chapter.index.end() || reached[target->second]) continue;
          reached[target->second] = true;
          queue.push_back(target->second);
        }
        return changed;
      };
      const std::size_t start = chapter.index.at(chapter.story->startingNode);
      reached[start] = true;
      queue.push_back(start);
      // Each round visits the new nodes, then retries the choices locked so
      // far; it ends when no node is new and nothing more can be set.
      bool grew = false;
      // Suppose A needs flag k, B needs flag j and sets k, and j has just become possible. The
      // retry finds A still blocked, then takes B, so grew is true and the next round takes A.
      // Each choice is taken at most once, since it is visited with its node and dropped from
      // blocked when taken.
      do {
        grew = false;
        while (!queue.empty()) {
          const std::size_t at = queue.front();
          queue.pop_front();
          const NodeInfo& info = chapter.nodes[at];
          for (std::size_t c = 0; c < info.choices.size(); ++c) {
            if (possible.choicePossible(*info.choices[c].choice)) {
              grew |= take(info.choices[c]);
            } else {
              blocked.emplace_back(at, c);
            }
          }
        }
        std::vector<std::pair<std::size_t, std::size_t>> still;
        for (const auto& [at, c] : blocked) {
          const ChoiceInfo& choice = chapter.nodes[at].choices[c];
          if (possible.choicePossible(*choice.choice)) {
            grew |= take(choice);
          } else {
            still.emplace_back(at, c);
          }
        }
        blocked = std::move(still);
      } while (grew || !queue.empty());

      // Stored by checkChapterLocally, which leaves out the same chapters as this loop does, so
      // the entry exists.
      const auto& ignoring = reachedIgnoringConditions_[&chapter];
      std::map<std::string, std::pair<bool, bool>> rooms;  // reachable ignoring, honouring
      for (std::size_t i = 0; i < chapter.nodes.size(); ++i) {
        const std::string room = chapter.nodes[i].node->roomName();
        rooms[room].first = rooms[room].first || ignoring[i];
        rooms[room].second = rooms[room].second || reached[i];
        // A node out of reach even without conditions was already reported as unreachable-node, so
        // this is for those that the conditions alone shut off.
        if (ignoring[i] && !reached[i]) {
          warning("locked-node",
                  "every way here needs a flag or an item that can never be set at that point",
                  {chapter.file, *chapter.nodes[i].id, ""});
        }
      }
      for (const auto& [room, seen] : rooms) {
        if (seen.first && !seen.second && !room.empty()) {
          warning("locked-room",
                  "every way into the room " + inQuotes(room) +
                      " needs a flag or an item that can never be set at that point",
                  {chapter.file, "", ""});
        }
      }
      if (!finished) {
        error("unfinishable-chapter",
              chapter.isLast
                  ? "no path from the start reaches a choice that completes the campaign "
                    "(sets \"completed\" or \"escaped_vault\")"
                  : "no path from the start reaches a next_chapter or advance_chapter choice",
              {chapter.file, "", ""});
      }
    }
  }

  void checkCampaignWide() {
    for (const auto& [flag, place] : flagsTested_) {
      // Setting to false counts as setting here; the milestone tests below ask for a flag that
      // becomes true.
      if (!flagsSet_.contains(flag)) {
        warning("flag-never-set",
                "the flag " + inQuotes(flag) + " is tested but no action sets it", place);
      }
    }
    for (const auto& [flag, place] : flagsSet_) {
      // Asks isCampaignCompleted whether this flag alone completes the campaign. Such a flag has a
      // use without any condition testing it, so it is not reported.
      OrderedMap<bool> completion;
      completion.insertOrAssign(flag, true);
      if (flagsTested_.contains(flag) || milestones_.contains(flag) ||
          discoveryFlags_.contains(flag) || isCampaignCompleted(completion)) {
        continue;
      }
      warning("flag-never-tested",
              "the flag " + inQuotes(flag) + " is set but no condition or milestone uses it", place);
    }
    for (const auto& [id, place] : milestones_) {
      if (!flagsTrue_.contains(id)) {
        warning("milestone-never-set",
                "the milestone " + inQuotes(id) + " is never accomplished: no action sets its flag",
                place);
      }
    }
    for (const auto& [flag, file] : discoveryFlags_) {
      if (!flagsTrue_.contains(flag)) {
        warning("milestone-never-set",
                "the discovery flag " + inQuotes(flag) + " of a milestone is never set",
                {file, "", ""});
      }
    }
    for (const auto& [item, place] : itemsUsed_) {
      if (!campaign_.items.contains(item)) {
        warning("unknown-item", "the item " + inQuotes(item) + " is not in the item catalogue",
                place);
      }
    }
    for (const auto& [item, place] : itemsRequired_) {
      // Looks at whether anything gives the item at all, wherever in the campaign; whether it can
      // be had in time is the business of followPossibilities.
      if (!startingItems_.contains(item) && !itemsAdded_.contains(item)) {
        error("unobtainable-item",
              "a condition requires the item " + inQuotes(item) +
                  ", which neither the starting inventory nor any action gives",
              place);
      }
    }
  }

  // Held by reference: the three arguments must outlive the Checker, as they do in checkCampaign's
  // single expression.
  const Environment& environment_;
  const CampaignManifest& campaign_;
  const Protagonist& hero_;
  CheckReport report_;
  ActionProbe probe_;
  std::vector<Chapter> chapters_;
  std::map<const Chapter*, std::vector<bool>> reachedIgnoringConditions_;
  std::unordered_set<std::string> startingItems_;
  FirstSeen<Place> flagsTested_;
  FirstSeen<Place> flagsSet_;
  std::unordered_set<std::string> flagsTrue_;
  FirstSeen<Place> milestones_;
  FirstSeen<std::string> discoveryFlags_;
  FirstSeen<Place> itemsUsed_;
  FirstSeen<Place> itemsRequired_;
  std::unordered_set<std::string> itemsAdded_;
};

}  // namespace

// Counts the faces of a d20 that pass. With dc 15, modifier 3 and bonus 2 the roll needed is 10,
// so faces 10 to 20 pass: 21 - 10 = 11. A need of 1 or less passes on all 20 faces, above 20 on
// none; a natural 1 or 20 has no special meaning here. Saturating subtraction keeps extreme values
// from wrapping round.
int successfulFaces(std::int64_t modifier, std::int64_t bonus, std::int64_t dc) {
  // d20 + modifier + bonus >= dc  <=>  d20 >= dc - modifier - bonus.
  const std::int64_t needed = saturatingSub(saturatingSub(dc, modifier), bonus);
  if (needed <= 1) return 20;
  if (needed > 20) return 0;
  return static_cast<int>(21 - needed);
}

CheckReport checkCampaign(const Environment& environment, const CampaignManifest& campaign,
                          const Protagonist& hero) {
  return Checker(environment, campaign, hero).run();
}

json::object CheckFinding::toJson() const {
  json::object out;
  out["code"] = code;
  out["message"] = message;
  out["file"] = file;
  // An absent node or choice is written as null, so the keys are present in each finding.
  out["node"] = node.empty() ? json::value(nullptr) : json::value(node);
  out["choice"] = choice.empty() ? json::value(nullptr) : json::value(choice);
  return out;
}

std::string CheckFinding::toText() const {
  // Gives, for example, story.json: node "n1", choice "c2": [missing-node] followed by the
  // message.
  std::string text = file;
  if (!node.empty()) text += ": node " + inQuotes(node);
  if (!choice.empty()) text += ", choice " + inQuotes(choice);
  return text + ": [" + code + "] " + message;
}

json::object DiceCheckOdds::toJson() const {
  json::object out;
  out["file"] = file;
  out["node"] = node;
  out["choice"] = choice;
  out["attribute"] = attribute;
  out["modifier"] = modifier;
  out["skill"] = skill ? json::value(*skill) : json::value(nullptr);
  out["skill_bonus"] = skillBonus;
  out["dc"] = dc;
  out["successful_faces"] = successfulFaces;
  // Each face of a d20 is worth 5 percent: 11 faces give 55.
  out["percent"] = successfulFaces * 5;
  return out;
}

json::object CheckReport::toJson() const {
  json::object out;
  out["campaign"] = campaignId;
  out["title"] = campaignTitle;
  out["character"] = heroName;
  json::array errorList;
  for (const auto& finding : errors) errorList.emplace_back(finding.toJson());
  json::array warningList;
  for (const auto& finding : warnings) warningList.emplace_back(finding.toJson());
  json::array checkList;
  for (const auto& odds : checks) checkList.emplace_back(odds.toJson());
  out["errors"] = std::move(errorList);
  out["warnings"] = std::move(warningList);
  out["checks"] = std::move(checkList);
  return out;
}

}  // namespace tavrune
