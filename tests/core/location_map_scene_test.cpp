/*
 * Checks the scene drawn for a story's map: the explored counts, the current room, the passages
 * between explored rooms, and the shift that brings the current room into view.
 * buildLocationMapScene takes the graph, the visited ids and the current node's id, and the tests
 * translate its room numbers back to names. Unlike the layout, passages depend on which nodes were
 * visited and in what order. A plain version of the passage rule is compared with the scene on
 * random stories at the end.
 */
#include "maps/location_map_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/story_builder.h"

namespace tavrune {
namespace {

using test::makeStory;
using test::NodeSpec;

// Order counts here too, since it decides from which of two rooms a passage is drawn.
OrderedSet visitedSet(const std::vector<std::string>& ids) {
  OrderedSet visited;
  for (const auto& id : ids) visited.insert(id);
  return visited;
}

// A passage as room names, for readable expectations.
struct NamedPassage {
  std::string from;
  std::string to;
  // Also for a two-way passage the order of from and to matters when comparing: A <-> B is not
  // equal to B <-> A.
  bool twoWay;
  friend bool operator==(const NamedPassage&, const NamedPassage&) = default;
};

void PrintTo(const NamedPassage& p, std::ostream* out) {
  *out << p.from << (p.twoWay ? " <-> " : " -> ") << p.to;
}

std::vector<NamedPassage> passagesOf(const LocationGraph& graph, const LocationMapScene& scene) {
  std::vector<NamedPassage> named;
  for (const MapPassage& p : scene.passages)
    named.push_back({graph.roomName(p.from), graph.roomName(p.to), p.twoWay});
  return named;
}

TEST(LocationMapSceneTest, HeaderCountsTruncateThePercent) {
  const LocationGraph threeRooms(
      makeStory({{"a", "A", {{"b"}}}, {"b", "B", {{"c"}}}, {"c", "C", {}}}));
  // The unknown id "ghost" does not count as explored. One room of three is 33.3 percent and gives
  // 33; two of three are 66.7 percent and give 66, where rounding would give 67.
  const auto scene = buildLocationMapScene(threeRooms, visitedSet({"a", "ghost"}), "a");
  EXPECT_EQ(scene.counts.explored, 1u);
  EXPECT_EQ(scene.counts.all, 3u);
  EXPECT_EQ(scene.counts.percent, 33);

  const auto twoOfThree = buildLocationMapScene(threeRooms, visitedSet({"a", "c"}), "c");
  EXPECT_EQ(twoOfThree.counts.percent, 66);
}

TEST(LocationMapSceneTest, SingleRoomStoryIsOneCurrentRoomWithoutPassages) {
  // Three nodes share one room, so each choice, dice outcomes included, stays inside it and makes
  // no passage. Counts are of rooms, not nodes: two of three nodes visited is still 100 percent.
  const LocationGraph graph(makeStory({{"a", "Ebb Stair", {{"b"}, {"c", "roll", "a", "b"}}},
                                       {"b", "Ebb Stair", {{"a"}}},
                                       {"c", "Ebb Stair", {}}}));
  const auto scene = buildLocationMapScene(graph, visitedSet({"a", "b"}), "b");
  EXPECT_EQ(scene.counts.explored, 1u);
  EXPECT_EQ(scene.counts.all, 1u);
  EXPECT_EQ(scene.counts.percent, 100);
  ASSERT_EQ(scene.layout.positions.size(), 1u);
  EXPECT_EQ(scene.currentRoom, scene.layout.positions[0].room);
  EXPECT_TRUE(scene.passages.empty());
}

// Each passage is drawn once, from the room explored first; it is two-way
// only when a visited node of the other room leads back by a plain target.
struct PassageCase {
  std::string name;
  std::vector<NodeSpec> nodes;
  // The same story can give different passages when this order changes, as the first two cases
  // show.
  std::vector<std::string> visited;
  std::vector<NamedPassage> passages;
};

void PrintTo(const PassageCase& c, std::ostream* out) {
  *out << c.name;
}

class PassageCaseTest : public testing::TestWithParam<PassageCase> {};

TEST_P(PassageCaseTest, DrawsEachPairOnce) {
  const PassageCase& c = GetParam();
  const LocationGraph graph(makeStory(c.nodes));
  // The empty current id is used because only the passages are looked at here.
  EXPECT_EQ(passagesOf(graph, buildLocationMapScene(graph, visitedSet(c.visited), "")), c.passages);
}

// A reaches B only by a dice outcome; B reaches A by a plain target.
const std::vector<NodeSpec> kDiceThere = {{"a", "A", {{"", "roll", "b", "a"}}},
                                          {"b", "B", {{"a"}}}};

// In PlainBothWaysAndAChain, A draws its pair with B first, and b's plain target back to a makes
// it two-way. B then skips A and draws C one-way, since c leads only to a. C finally draws A, a
// pair not drawn before, and a has no choice that leads to c. In OneWayTowardTheEarlierRoom, A has
// no exits, so the pair waits until B's turn.
INSTANTIATE_TEST_SUITE_P(
    LocationMapSceneTest, PassageCaseTest,
    testing::Values(
        PassageCase{"DiceThereFirstIsTwoWay", kDiceThere, {"a", "b"}, {{"A", "B", true}}},
        PassageCase{"PlainBackFirstIsOneWay", kDiceThere, {"b", "a"}, {{"B", "A", false}}},
        // Only B leads to A: drawn from B, the arrow pointing at A, explored earlier.
        PassageCase{"OneWayTowardTheEarlierRoom",
                    {{"a", "A", {}}, {"b", "B", {{"a"}}}},
                    {"a", "b"},
                    {{"B", "A", false}}},
        // The exit lies on an unvisited node of A, and C is unexplored.
        PassageCase{"OnlyVisitedNodesAndExploredRoomsCount",
                    {{"a1", "A", {{"c"}}}, {"a2", "A", {{"b"}}}, {"b", "B", {}}, {"c", "C", {}}},
                    {"a1", "b"},
                    {}},
        // A restart makes no passage either way.
        PassageCase{"RestartsAreNotPassages",
                    {{"a", "A", {{"b"}}}, {"b", "B", {{"a", "restart"}}}},
                    {"a", "b"},
                    {{"A", "B", false}}},
        PassageCase{"PlainBothWaysAndAChain",
                    {{"a", "A", {{"b"}}}, {"b", "B", {{"a"}, {"c"}}}, {"c", "C", {{"a"}}}},
                    {"a", "b", "c"},
                    {{"A", "B", true}, {"B", "C", false}, {"C", "A", false}}}),
    [](const testing::TestParamInfo<PassageCase>& info) { return info.param.name; });

TEST(LocationMapSceneTest, CurrentRoomHasAPointOnlyWhenExplored) {
  const LocationGraph graph(makeStory({{"a", "A", {{"b"}}}, {"b", "B", {}}}));
  const auto explored = buildLocationMapScene(graph, visitedSet({"a"}), "a");
  ASSERT_TRUE(explored.currentPoint().has_value());
  // Room A is in column 0, row 0, on the smallest computed height of 420: x is 90 and y is 210.
  EXPECT_EQ(*explored.currentPoint(), (MapPoint{90, 210}));

  // Three states are told apart: an explored room has a number and a point, an unexplored one only
  // a number, and an unknown node neither.
  const auto unexplored = buildLocationMapScene(graph, visitedSet({"a"}), "b");
  EXPECT_TRUE(unexplored.currentRoom.has_value());
  EXPECT_FALSE(unexplored.currentPoint().has_value());
  EXPECT_FALSE(buildLocationMapScene(graph, visitedSet({"a"}), "ghost").currentRoom.has_value());
}

TEST(LocationMapSceneTest, FitCentresSmallContentAndPlacesWideContentAtSeventyPercent) {
  GraphLayout single;
  // The content reaches 98 beyond the outermost centres in x and 63 in y. For one room that is 196
  // by 126, smaller than the 800 by 600 view, so the shift is 400 - 90 = 310 and 300 - 210 = 90.
  single.positions = {{0, {90, 210}}};
  // Narrow content is centred: the only room lands in the middle.
  const auto centred = fitMapWithCurrentLocation({90, 210}, single, 800, 600);
  ASSERT_TRUE(centred.has_value());
  EXPECT_DOUBLE_EQ(centred->x, 310);
  EXPECT_DOUBLE_EQ(centred->y, 90);

  // Twenty-one columns: x from 90 to 3490, content from -8 to 3588; three
  // rows: y from 100 to 320, content from 37 to 383 (taller than 300).
  GraphLayout wide;
  // Each position carries room number 0, because these expectations depend only on the centres.
  for (int column = 0; column <= 20; ++column)
    wide.positions.push_back({0, {column * 170.0 + 90, 210}});
  wide.positions.push_back({0, {90, 100}});
  wide.positions.push_back({0, {90, 320}});
  struct Case {
    MapPoint current;
    double x;
    double y;
  };
  // The room's target is x = 560, 70 percent of 800, and y = 150, the middle of 300. The shift is
  // then kept between -2788 and 8 in x and between -83 and -37 in y, so no empty strip shows
  // beyond the content. At the start 560 - 90 = 470 is cut to 8; at the end 560 - 3490 = -2930 is
  // raised to -2788.
  for (const Case& c : {Case{{1790, 210}, 560 - 1790, 150 - 210},     // at 70 %, middle
                        Case{{90, 100}, 8, -37},                      // clamped at the start
                        Case{{3490, 320}, 800 - 3588, 300 - 383}}) {  // clamped at the end
    const auto move = fitMapWithCurrentLocation(c.current, wide, 800, 300);
    ASSERT_TRUE(move.has_value());
    EXPECT_DOUBLE_EQ(move->x, c.x) << c.current.x;
    EXPECT_DOUBLE_EQ(move->y, c.y) << c.current.y;
  }

  // A view without a positive width and height has no fit, so the result is empty.
  EXPECT_FALSE(fitMapWithCurrentLocation({90, 210}, single, 0, 600).has_value());
  EXPECT_FALSE(fitMapWithCurrentLocation({90, 210}, single, 800, -1).has_value());
}

// The passage rule done the plain way, with room names and scans of the whole
// story; the drawn passages must be exactly these, in this order.
std::vector<NamedPassage> plainPassages(const StoryCampaign& story, const OrderedSet& visited) {
  // Maps each node id to its room's name. Look-ups with operator[] below are made only for ids
  // known to be present, as it would otherwise add an entry.
  std::map<std::string, std::string> roomOf;
  for (const auto& [id, node] : story.nodes) roomOf[id] = mapRoomName(node);
  std::vector<std::string> explored;
  for (const std::string& id : visited) {
    if (roomOf.contains(id) &&
        std::find(explored.begin(), explored.end(), roomOf[id]) == explored.end())
      explored.push_back(roomOf[id]);
  }
  auto isExplored = [&](const std::string& room) {
    return std::find(explored.begin(), explored.end(), room) != explored.end();
  };

  std::vector<NamedPassage> passages;
  // Holds each pair with its names sorted, so A-B and B-A are the same entry and the second is
  // skipped.
  std::set<std::pair<std::string, std::string>> drawn;
  for (const std::string& room : explored) {
    std::vector<std::string> neighbours;
    for (const auto& [id, node] : story.nodes) {
      // Only visited nodes show their exits. The layout's neighbour search has no such condition,
      // which is why this one is separate.
      if (roomOf[id] != room || !visited.contains(id)) continue;
      for (const Choice& choice : node.choices) {
        if (choice.type == "restart") continue;
        std::vector<std::string> targets = {choice.targetNode};
        if (choice.rollDetails) {
          targets.push_back(choice.rollDetails->successNode);
          targets.push_back(choice.rollDetails->failureNode);
        }
        for (const std::string& target : targets) {
          if (!roomOf.contains(target)) continue;
          const std::string& other = roomOf[target];
          // Neighbours are kept in the order they are found, without the room itself, unexplored
          // rooms or repeats; the passages come out in that order.
          if (other != room && isExplored(other) &&
              std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
            neighbours.push_back(other);
        }
      }
    }
    for (const std::string& other : neighbours) {
      // insert reports false for a pair already drawn from the room explored earlier.
      if (!drawn.insert(std::minmax(room, other)).second) continue;
      bool twoWay = false;
      for (const auto& [id, node] : story.nodes) {
        if (roomOf[id] != other || !visited.contains(id)) continue;
        for (const Choice& choice : node.choices) {
          // Only the plain target counts for the way back. Dice outcomes are enough to draw a
          // passage, but not to make it two-way.
          if (choice.type != "restart" && roomOf.contains(choice.targetNode) &&
              roomOf[choice.targetNode] == room)
            twoWay = true;
        }
      }
      passages.push_back({room, other, twoWay});
    }
  }
  return passages;
}

TEST(LocationMapSceneTest, PassagesEqualThePlainRuleOnRandomStories) {
  // Random stories can combine what the hand-made cases test singly; the printed seed rebuilds a
  // failing one.
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    const test::RandomCase c = test::randomCase(seed);
    const LocationGraph graph(c.story);
    ASSERT_EQ(passagesOf(graph, buildLocationMapScene(graph, c.visited, "")),
              plainPassages(*c.story, c.visited))
        << "seed " << seed;
  }
}

}  // namespace
}  // namespace tavrune
