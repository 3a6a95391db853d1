#pragma once

// Small stories written in code for the map tests: nodes with a room and
// choices, without going through JSON.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "models/ordered_map.h"
#include "models/story.h"

namespace tavrune::test {

// One choice: a plain target, a type, and dice outcomes when either is given.
struct ChoiceSpec {
  std::string target;
  std::string type = "navigate";
  std::string success;
  std::string failure;
};

struct NodeSpec {
  std::string id;
  std::string room;  // the "location" asset
  std::vector<ChoiceSpec> choices;
};

inline Choice makeChoice(const ChoiceSpec& spec) {
  Choice choice;
  choice.targetNode = spec.target;
  choice.type = spec.type;
  if (!spec.success.empty() || !spec.failure.empty()) {
    choice.rollDetails = RollDetails{};
    choice.rollDetails->successNode = spec.success;
    choice.rollDetails->failureNode = spec.failure;
  }
  return choice;
}

inline std::shared_ptr<const StoryCampaign> makeStory(const std::vector<NodeSpec>& nodes,
                                                      std::string startingNode = {}) {
  auto story = std::make_shared<StoryCampaign>();
  story->chapterTitle = "Test Chapter";
  story->startingNode =
      startingNode.empty() && !nodes.empty() ? nodes.front().id : std::move(startingNode);
  for (const NodeSpec& spec : nodes) {
    StoryNode node;
    node.id = spec.id;
    node.assets.insertOrAssign("location", spec.room);
    for (const ChoiceSpec& choice : spec.choices) node.choices.push_back(makeChoice(choice));
    story->nodes.insertOrAssign(spec.id, std::move(node));
  }
  return story;
}

// A random story: rooms shared by several nodes, plain moves, dice outcomes,
// restarts, moves within a room, missing and empty targets, rooms named by a
// title or by the node id, a missing start now and then; and a random visit
// of known and unknown ids.
struct RandomCase {
  std::shared_ptr<const StoryCampaign> story;
  OrderedSet visited;
};

inline RandomCase randomCase(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  auto below = [&](std::size_t bound) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<std::size_t>(0, bound - 1)(random));
  };
  auto chance = [&](int percent) { return static_cast<int>(below(100)) < percent; };

  const std::size_t nodeCount = 1 + below(30);
  const std::size_t roomPool = 1 + below(nodeCount);
  const int linkChance = 20 + static_cast<int>(below(70));
  auto nodeId = [](std::size_t i) { return "n_" + std::to_string(i); };
  auto anyTarget = [&]() -> std::string {
    if (chance(linkChance)) return nodeId(below(nodeCount));
    return chance(50) ? std::string() : "ghost";
  };

  auto story = std::make_shared<StoryCampaign>();
  story->startingNode = chance(85) ? nodeId(below(nodeCount)) : "nowhere";
  for (std::size_t i = 0; i < nodeCount; ++i) {
    StoryNode node;
    node.id = nodeId(i);
    const std::size_t naming = below(10);
    if (naming < 7) {
      node.assets.insertOrAssign("location", "Room " + std::to_string(below(roomPool)));
    } else if (naming == 7) {
      node.assets.insertOrAssign("location", "");
    } else if (naming == 8) {
      node.title = "Room " + std::to_string(below(roomPool));
    }  // else the readable node id, N i
    const std::size_t choiceCount = below(5);
    for (std::size_t c = 0; c < choiceCount; ++c) {
      Choice choice;
      const std::size_t kind = below(10);
      choice.type = kind < 6 ? "navigate" : kind < 8 ? "roll" : kind < 9 ? "restart" : "chapter";
      choice.targetNode = anyTarget();
      if (choice.type == "roll" || chance(10)) {
        choice.rollDetails = RollDetails{};
        choice.rollDetails->successNode = anyTarget();
        choice.rollDetails->failureNode = anyTarget();
      }
      node.choices.push_back(std::move(choice));
    }
    story->nodes.insertOrAssign(nodeId(i), std::move(node));
  }

  RandomCase result{story, {}};
  const std::size_t visits = below(nodeCount + 4);
  for (std::size_t v = 0; v < visits; ++v)
    result.visited.insert(chance(90) ? nodeId(below(nodeCount)) : "unknown_" + std::to_string(v));
  return result;
}

}  // namespace tavrune::test
