/*
 * Turns a StoryShape into the JSON text of a synthetic chapter. generateStory hands the shape to a
 * StoryBuilder, which makes the nodes in index order, then the milestones, and serializes the
 * whole. Texts, conditions, actions and links come from small helpers that share one Random,
 * seeded from the shape. The order of the draws is therefore part of the result: a draw added,
 * dropped or moved changes the rest of the story.
 */
#include "story_generator.h"

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <string_view>

namespace tavrune::bench {

namespace {

namespace json = boost::json;

// A small generator of our own (SplitMix64) so that the same seed gives the
// same story with every standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // The state only steps by an odd constant and the shifts and multiplications scramble a copy of
  // it. Unsigned overflow wraps by definition, so the numbers agree on all platforms.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e37'79b9'7f4a'7c15);
    z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9;
    z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11eb;
    return z ^ (z >> 31);
  }
  // The bound must not be zero, so a shape needs at least one flag and one item.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  bool percent(unsigned chance) { return below(100) < chance; }

 private:
  std::uint64_t state_;
};

// Every word must begin with a lowercase ASCII letter, because prose() capitalizes by arithmetic
// on the first character.
constexpr std::array<std::string_view, 40> kWords = {
    "the",     "old",    "lantern", "flickers", "against", "damp",     "stone",   "walls",
    "a",       "narrow", "stair",   "descends", "into",    "darkness", "where",   "water",
    "drips",   "slowly", "from",    "rusted",   "iron",    "bars",     "someone", "left",
    "scratch", "marks",  "beside",  "sealed",   "door",    "and",      "faint",   "voices",
    "echo",    "beyond", "carved",  "archway",  "of",      "cold",     "moss",    "silver"};

// Words until the text is about length bytes, as one or more sentences,
// after the given lead-in.
std::string prose(Random& random, std::size_t length, std::string_view leadIn = {}) {
  std::string text(leadIn);
  // The lead-in comes on top of the requested length. The loop stops after the word that reaches
  // the total, so a text runs at most nine bytes over (an eight-letter word and ". ").
  length += leadIn.size();
  bool capital = true;
  while (text.size() < length) {
    std::string word(kWords[random.below(kWords.size())]);
    if (capital) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    capital = random.percent(12);
    text += word;
    text += capital ? ". " : " ";
  }
  // Each pass leaves a space at the end, which this turns into the closing full stop. A length of
  // zero without a lead-in would leave no character to replace.
  text.back() = '.';
  return text;
}

class StoryBuilder {
 public:
  explicit StoryBuilder(const StoryShape& shape) : shape_(shape), random_(shape.seed) {}

  std::string build() {
    json::object story;
    story["chapter_title"] = "Synthetic Chapter";
    story["starting_node"] = nodeId(0);
    json::object nodes;
    nodes.reserve(shape_.nodeCount);
    for (std::size_t index = 0; index < shape_.nodeCount; ++index) {
      nodes.emplace(nodeId(index), node(index));
    }
    story["nodes"] = std::move(nodes);
    json::object milestones;
    // One milestone per hundred nodes: 1,000 nodes give milestone_0 to milestone_900, each
    // pointing at a node that exists.
    for (std::size_t index = 0; index < shape_.nodeCount; index += 100) {
      milestones.emplace("milestone_" + std::to_string(index),
                         json::object{{"title", prose(random_, 20)},
                                      {"description", prose(random_, 60)},
                                      {"is_required", random_.percent(50)},
                                      {"discovered_node", nodeId(index)}});
    }
    story["milestones"] = std::move(milestones);
    return json::serialize(story);
  }

 private:
  static std::string nodeId(std::size_t index) { return "node_" + std::to_string(index); }
  std::string anyNode(std::size_t from) {
    if (shape_.linkSpan == 0) return nodeId(random_.below(shape_.nodeCount));
    const std::size_t offset = random_.below(2 * shape_.linkSpan + 1);
    // The node count is added before the span is taken off, so the unsigned sum stays above zero
    // as long as linkSpan is no larger than nodeCount. With 1,000 nodes, a span of 5 and offset 0,
    // node 2 links to (2 + 1000 + 0 - 5) % 1000 = node_997. An offset equal to the span links a
    // node to itself.
    return nodeId((from + shape_.nodeCount + offset - shape_.linkSpan) % shape_.nodeCount);
  }
  std::string flag() { return "flag_" + std::to_string(random_.below(shape_.flagCount)); }
  std::string item() { return "item_" + std::to_string(random_.below(shape_.itemCount)); }

  std::string condition() {
    switch (random_.below(5)) {
      case 0:
        return "flags." + flag();
      case 1:
        return "!flags." + flag();
      case 2:
        return "inventory.items.includes('" + item() + "')";
      case 3:
        return "flags." + flag() + " && !flags." + flag();
      default:
        return "flags." + flag() + " || inventory.items.includes('" + item() + "')";
    }
  }

  json::object action() {
    switch (random_.below(6)) {
      case 0:
        return {{"type", "ADD_INVENTORY"}, {"key", item()}};
      case 1:
        return {{"type", "REMOVE_INVENTORY"}, {"key", item()}};
      case 2:
        // The cast comes before the subtraction, since an unsigned 0 - 5 would wrap. The amounts
        // run from -5 to 14.
        return {{"type", "ADD_WEALTH"},
                {"value", static_cast<std::int64_t>(random_.below(20)) - 5}};
      // Draws 3, 4 and 5 all land here, so half of the actions set a flag.
      default:
        return {{"type", "SET_FLAG"}, {"key", "flags." + flag()}, {"value", random_.percent(70)}};
    }
  }

  json::object node(std::size_t index) {
    json::object node;
    node["id"] = nodeId(index);
    if (random_.percent(50)) node["title"] = prose(random_, 18);
    // A nodesPerRoom of 0 counts as 1 to avoid dividing by zero. With 4, nodes 0 to 3 share room_0
    // and node 7 lies in room_1.
    node["assets"] = json::object{
        {"location",
         "room_" + std::to_string(index / std::max<std::size_t>(shape_.nodesPerRoom, 1))},
        {"illustration", "scene_" + std::to_string(index % 97) + ".jpg"}};
    if (random_.percent(10)) {
      node["text"] = prose(random_, 300);
    } else {
      json::array segments;
      // The first segment has no condition, so the description does not depend on flags or items
      // alone. The three lengths add up to 290 bytes, close to the 300 of the plain form, and the
      // " " lead-ins separate the segments when they are joined.
      segments.push_back(json::object{{"text", prose(random_, 130)}});
      segments.push_back(
          json::object{{"text", prose(random_, 80, " ")}, {"condition", condition()}});
      segments.push_back(
          json::object{{"text", prose(random_, 80, " ")}, {"condition", condition()}});
      node["description_segments"] = std::move(segments);
    }

    json::array choices;
    // The first choice always leads on, so a walk through the story never stops.
    choices.push_back(json::object{{"id", "onward"},
                                   {"text", prose(random_, 24)},
                                   {"target_node", nodeId((index + 1) % shape_.nodeCount)},
                                   {"actions", json::array{action()}}});
    // The count includes "onward", hence the loop from 1: a draw of 0 adds one other choice, a
    // draw of 2 adds three.
    const std::size_t count = 2 + random_.below(3);
    for (std::size_t choice = 1; choice < count; ++choice)
      choices.push_back(otherChoice(choice, index));
    node["choices"] = std::move(choices);
    return node;
  }

  json::object otherChoice(std::size_t number, std::size_t from) {
    json::object choice;
    choice["id"] = "choice_" + std::to_string(number);
    choice["text"] = prose(random_, 30);
    if (random_.percent(25)) {
      constexpr std::array<std::string_view, 4> kAttributes = {"STR", "dexterity", "wis",
                                                               "charisma"};
      choice["type"] = "roll";
      // A roll has two outcomes in place of a target_node. Braced lists are evaluated left to
      // right, so reordering these fields would also reorder the draws. The dc runs from 8 to 18.
      choice["roll_details"] =
          json::object{{"attribute", kAttributes[random_.below(kAttributes.size())]},
                       {"skill", random_.percent(50) ? "athletics" : "stealth"},
                       {"dc", static_cast<std::int64_t>(8 + random_.below(11))},
                       {"success_node", anyNode(from)},
                       {"failure_node", anyNode(from)},
                       {"success_actions", json::array{action()}},
                       {"failure_actions", json::array{action()}}};
    } else {
      choice["target_node"] = anyNode(from);
      choice["lock_reason"] = prose(random_, 20);
    }
    json::array conditions;
    conditions.push_back(json::value(condition()));
    if (random_.percent(30)) conditions.push_back(json::value(condition()));
    choice["conditions"] = std::move(conditions);
    json::array actions;
    const std::size_t actionCount = random_.below(3);
    for (std::size_t a = 0; a < actionCount; ++a) actions.push_back(action());
    choice["actions"] = std::move(actions);
    return choice;
  }

  StoryShape shape_;
  Random random_;
};

}  // namespace

// A new builder for each call restarts the draws from shape.seed, so earlier calls have no effect
// on the text.
std::string generateStory(const StoryShape& shape) {
  return StoryBuilder(shape).build();
}

}  // namespace tavrune::bench
