/*
 * Checks how a story becomes a map: nodes are grouped into rooms, choices become passages between
 * rooms, and computeGraphLayout gives each explored room a point on a canvas. Hand-made stories
 * pin down single rules with exact coordinates. A slow reference version, plainLayout, then
 * repeats the whole computation on room names, and random stories must give equal results from
 * both. Positions are compared in order, which is the order in which rooms were first visited.
 */
#include "maps/location_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/story_builder.h"

namespace tavrune {
namespace {

using test::ChoiceSpec;
using test::makeStory;
using test::NodeSpec;

// A position with the room's name in place of its number, so that expectations can be written and
// read without knowing the numbering. Coordinates are compared exactly, without a tolerance.
struct NamedPoint {
  std::string room;
  MapPoint centre;
  friend bool operator==(const NamedPoint&, const NamedPoint&) = default;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages.
void PrintTo(const NamedPoint& point, std::ostream* out) {
  *out << point.room << " (" << point.centre.x << ", " << point.centre.y << ")";
}

std::vector<NamedPoint> namedPositions(const LocationGraph& graph, const GraphLayout& layout) {
  std::vector<NamedPoint> named;
  for (const RoomPosition& position : layout.positions)
    named.push_back({graph.roomName(position.room), position.centre});
  return named;
}

// The order of ids matters: the layout lists rooms in the order they were first visited.
OrderedSet visitedSet(const std::vector<std::string>& ids) {
  OrderedSet visited;
  for (const auto& id : ids) visited.insert(id);
  return visited;
}

// gate -> hall -> {library, armory, crypt}; crypt rolls into vault or back to hall.
std::vector<NodeSpec> castleNodes() {
  // A choice with one string is a plain target. The longer form gives target, kind, success node
  // and failure node, so the crypt has no plain target and two dice outcomes.
  return {{"gate", "Gate", {{"hall"}}},
          {"hall", "Hall", {{"library"}, {"armory"}, {"crypt"}}},
          {"library", "Library", {{"hall"}}},
          {"armory", "Armory", {}},
          {"crypt", "Crypt", {{"", "roll", "vault", "hall"}}},
          {"vault", "Vault", {}}};
}

TEST(LocationGraphTest, WorkedExamplePlacesTheExploredRooms) {
  const LocationGraph graph(makeStory(castleNodes(), "gate"));
  // Hall stands in column 1, row 0. Its three children go to column 2 with row offsets 0, -1 and
  // 1, in the order of its choices. A cell becomes x = column * 170 + 90 and y = row * 110 + half
  // the height, so Armory in row -1 lands at 220 - 110 = 110.
  const GraphLayout layout =
      computeGraphLayout(graph, visitedSet({"gate", "hall", "library", "armory"}));

  EXPECT_EQ(namedPositions(graph, layout), (std::vector<NamedPoint>{{"Gate", {90, 220}},
                                                                    {"Hall", {260, 220}},
                                                                    {"Library", {430, 220}},
                                                                    {"Armory", {430, 110}}}));
  // Vault in column 3 sets the width: (3 + 2) * 170 = 850. Rows -1 to 1 set the height: (3 + 1) *
  // 110 = 440.
  EXPECT_EQ(layout.width, 850);
  EXPECT_EQ(layout.height, 440);

  // The unexplored rooms are placed too; they bound the canvas but get no position.
  const std::map<std::string, std::pair<std::int64_t, std::int64_t>> cells = {{"Crypt", {2, 1}},
                                                                              {"Vault", {3, 1}}};
  for (const auto& [name, cell] : cells) {
    const auto room = graph.roomOfNode(name == "Crypt" ? "crypt" : "vault");
    ASSERT_TRUE(room.has_value());
    const auto placement = graph.placement(*room);
    ASSERT_TRUE(placement.has_value()) << name;
    EXPECT_EQ(std::make_pair(placement->column, placement->row), cell) << name;
    // For these rooms the column equals the number of passages from the start.
    EXPECT_EQ(graph.distance(*room), cell.first) << name;
  }
}

// Which rooms a room has passages to: the choice kinds that make one and the
// ones that do not, in the order they are found.
TEST(LocationGraphTest, PassagesComeFromTargetsAndDiceOutcomesButNotRestarts) {
  // Room A consists of two nodes, a1 and a2, with others between them in the story. Passages
  // belong to the room, so the exits of a2 count when a1 is asked.
  const LocationGraph graph(makeStory({
      {"a1", "A", {{"b", "restart"}, {""}, {"", "roll", "", "missing"}, {"a2"}}},
      {"b", "B", {{"a1"}}},
      {"c", "C", {}},
      {"a2", "A", {{"d", "roll", "c", "b"}, {"c"}}},
      {"d", "D", {}},
  }));
  auto names = [&](std::string_view node) {
    std::vector<std::string> out;
    for (RoomIndex room : graph.connectedRooms(*graph.roomOfNode(node)))
      out.push_back(graph.roomName(room));
    return out;
  };
  // A restart to B, empty and missing targets and the move within A give
  // nothing; a2's roll gives its target, then success, then failure, each once.
  EXPECT_EQ(names("a1"), (std::vector<std::string>{"D", "C", "B"}));
  EXPECT_EQ(names("b"), (std::vector<std::string>{"A"}));
  // Passages have a direction: A leads to C, but that gives C no way back.
  EXPECT_TRUE(names("c").empty());
}

TEST(LocationGraphTest, RoomIsTheLocationAssetEvenWhenEmpty) {
  StoryNode node;
  node.id = "old_hall";
  node.title = "Great Hall";
  EXPECT_EQ(mapRoomName(node), "Great Hall");
  // An asset that is present but empty still wins over the title, so the room's name is the empty
  // string.
  node.assets.insertOrAssign("location", "");
  EXPECT_EQ(mapRoomName(node), "");
  node.assets.insertOrAssign("location", "Ebb Stair");
  EXPECT_EQ(mapRoomName(node), "Ebb Stair");
}

// One story with its visited ids and the expected result. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct LayoutCase {
  std::string name;
  std::vector<NodeSpec> nodes;
  std::vector<std::string> visited;
  std::vector<NamedPoint> positions;
  double width;
  double height;
};

void PrintTo(const LayoutCase& layoutCase, std::ostream* out) {
  *out << layoutCase.name;
}

// s -> {a1, b1, c1}, c1 -> {a2, b2, c2}, ...: every third child goes one row
// further down, so the rows run from -1 to 5.
std::vector<NodeSpec> descendingFan() {
  // c1 is the third child and goes to column 1, row 1; c2 then goes to column 2, row 2, and so on
  // to c5 in column 5, row 5. The lowest row number, -1, comes from b1 alone.
  std::vector<NodeSpec> nodes = {{"s", "S", {{"a1"}, {"b1"}, {"c1"}}}};
  for (int level = 1; level <= 5; ++level) {
    const std::string l = std::to_string(level);
    const std::string next = std::to_string(level + 1);
    nodes.push_back({"a" + l, "A" + l, {}});
    nodes.push_back({"b" + l, "B" + l, {}});
    // The last level gets no exits, as there is no sixth level for them to lead to.
    if (level < 5)
      nodes.push_back({"c" + l, "C" + l, {{"a" + next}, {"b" + next}, {"c" + next}}});
    else
      nodes.push_back({"c" + l, "C" + l, {}});
  }
  return nodes;
}

class LayoutCaseTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCaseTest, PlacesRoomsAndSizesTheCanvas) {
  const LayoutCase& c = GetParam();
  const LocationGraph graph(makeStory(c.nodes));
  const GraphLayout layout = computeGraphLayout(graph, visitedSet(c.visited));
  EXPECT_EQ(namedPositions(graph, layout), c.positions);
  EXPECT_EQ(layout.width, c.width);
  EXPECT_EQ(layout.height, c.height);
}

// In BranchesShareACell, P is in row 0 and Q in row -1. P's second child Y goes to row -1, where
// Q's first child Z lands too, and W goes to row -2. Three rows give a height of 440, so W's y is
// 220 - 220 = 0. In PositionsAreNotClampedToTheCanvas, seven rows give (7 + 1) * 110 = 880, and C5
// in row 5 lies at 440 + 550 = 990.
INSTANTIATE_TEST_SUITE_P(
    LocationGraphTest, LayoutCaseTest,
    testing::Values(LayoutCase{"NothingVisited", castleNodes(), {}, {}, 400, 400},
                    // Unknown ids place nothing, but the canvas still comes from the whole story.
                    LayoutCase{"OnlyUnknownIds", castleNodes(), {"nowhere", ""}, {}, 850, 440},
                    // Vault is reached only through unexplored rooms and keeps its place.
                    LayoutCase{"PlaceFromTheWholeGraph",
                               castleNodes(),
                               {"vault", "gate", "nowhere", "gate"},
                               {{"Vault", {600, 330}}, {"Gate", {90, 220}}},
                               850,
                               440},
                    // A restart makes no passage: b is unreachable and stands on row 0 in
                    // the column of its room number (2), on top of nothing here.
                    LayoutCase{
                        "RestartLeavesRoomUnreachable",
                        {{"a", "A", {{"b", "restart"}, {"c"}}}, {"c", "C", {}}, {"b", "B", {}}},
                        {"a", "b"},
                        {{"A", {90, 210}}, {"B", {430, 210}}},
                        680,
                        420},
                    // Island is unreachable: column 1 (its room number), row 0, over Hall.
                    LayoutCase{"UnreachableRoomSharesACell",
                               {{"gate", "Gate", {{"hall"}}},
                                {"island", "Island", {}},
                                {"hall", "Hall", {{"lib"}}},
                                {"lib", "Library", {}}},
                               {"gate", "island", "hall"},
                               {{"Gate", {90, 210}}, {"Island", {260, 210}}, {"Hall", {260, 210}}},
                               680,
                               420},
                    // P and Q both branch; Q's first child lands on P's second child's cell.
                    LayoutCase{"BranchesShareACell",
                               {{"s", "S", {{"p"}, {"q"}}},
                                {"p", "P", {{"x"}, {"y"}}},
                                {"q", "Q", {{"z"}, {"w"}}},
                                {"x", "X", {}},
                                {"y", "Y", {}},
                                {"z", "Z", {}},
                                {"w", "W", {}}},
                               {"y", "z", "w"},
                               {{"Y", {430, 110}}, {"Z", {430, 110}}, {"W", {430, 0}}},
                               680,
                               440},
                    // Rows -1 to 5: row 0 stays at half the height, so row 5 lies below the canvas.
                    LayoutCase{"PositionsAreNotClampedToTheCanvas",
                               descendingFan(),
                               {"s", "b1", "c5"},
                               {{"S", {90, 440}}, {"B1", {260, 330}}, {"C5", {940, 990}}},
                               1190,
                               880}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(LocationGraphTest, StoryWithoutNodesHasAnEmptyLayout) {
  const LocationGraph graph(makeStory({}));
  // The visited id is unknown here, and with no rooms at all the canvas keeps the 400 by 400 of an
  // empty layout.
  const GraphLayout layout = computeGraphLayout(graph, visitedSet({"gate"}));
  EXPECT_TRUE(layout.positions.empty());
  EXPECT_EQ(layout.width, 400);
  EXPECT_EQ(layout.height, 400);
}

// ---------------------------------------------------------------------------
// The layout as first written: every step done the plain way, with room names
// as keys and a scan of the whole story for each room's passages. The fast
// layout must give exactly the same result.

struct PlainLayout {
  std::vector<NamedPoint> positions;
  // These sizes apply when nothing is visited. A computed canvas is at least 560 by 420.
  double width = 400;
  double height = 400;
};

// Works in fixed stages: name the rooms, list the explored ones, measure distances from the start,
// assign cells, then size the canvas and convert cells to points. The rows must all be known
// before any point is computed, because each y depends on the final height. Once something is
// visited, the story needs at least one node, since the start may fall back to the first room.
PlainLayout plainLayout(const StoryCampaign& story, const OrderedSet& visited) {
  if (visited.empty()) return {};
  auto contains = [](const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };

  std::map<std::string, std::string> roomOf;
  std::vector<std::string> allRooms;
  for (const auto& [id, node] : story.nodes) {
    // A null pointer means that the node has no such asset; an empty text is a valid room name.
    const std::string* location = node.assets.find("location");
    const std::string room = location ? *location : node.roomName();
    roomOf[id] = room;
    // A room's index in this list is its number, given by its first node in story order.
    // Unreachable rooms use it as their column later.
    if (!contains(allRooms, room)) allRooms.push_back(room);
  }

  std::vector<std::string> explored;
  for (const std::string& id : visited) {
    // Tested before the lookup, because operator[] on the map would add an entry for an unknown
    // id.
    if (!roomOf.contains(id)) continue;
    if (!contains(explored, roomOf[id])) explored.push_back(roomOf[id]);
  }

  const std::string start =
      roomOf.contains(story.startingNode) ? roomOf[story.startingNode] : allRooms.front();

  auto connectedRooms = [&](const std::string& room) {
    std::vector<std::string> result;
    for (const auto& [id, node] : story.nodes) {
      // Scans every node of the room, visited or not, so the layout does not shift as more of the
      // story is explored.
      if (roomOf[id] != room) continue;
      for (const Choice& choice : node.choices) {
        if (choice.type == "restart") continue;
        // The order of target, success, failure decides the order of neighbours, and through it
        // the rows of the children.
        std::vector<std::string> targets = {choice.targetNode};
        if (choice.rollDetails) {
          targets.push_back(choice.rollDetails->successNode);
          targets.push_back(choice.rollDetails->failureNode);
        }
        for (const std::string& target : targets) {
          // Empty and missing targets both drop out here, unless a node has that id.
          if (!roomOf.contains(target)) continue;
          const std::string& other = roomOf[target];
          if (other != room && !contains(result, other)) result.push_back(other);
        }
      }
    }
    return result;
  };

  std::map<std::string, std::int64_t> distance = {{start, 0}};
  std::vector<std::string> queue = {start};
  // A breadth-first walk: the first time a room is met is over the shortest way, so its distance
  // is set once. An index walks the vector because push_back may invalidate iterators.
  for (std::size_t head = 0; head < queue.size(); ++head) {
    // A copy, as the push_back below may move the queue's elements.
    const std::string room = queue[head];
    for (const std::string& next : connectedRooms(room)) {
      if (distance.contains(next)) continue;
      distance[next] = distance[room] + 1;
      queue.push_back(next);
    }
  }
  // Only explored rooms get this substitute distance; an unexplored room that cannot be reached
  // gets no place and does not affect the canvas.
  for (const std::string& room : explored) {
    if (!distance.contains(room))
      distance[room] = std::find(allRooms.begin(), allRooms.end(), room) - allRooms.begin();
  }

  std::map<std::string, std::int64_t> column = {{start, 0}};
  std::map<std::string, std::int64_t> row = {{start, 0}};
  std::vector<std::string> placed = {start};
  queue = {start};
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::string parent = queue[head];
    const std::int64_t c = column[parent] + 1;
    const std::int64_t r = row[parent];
    std::vector<std::string> fresh;
    // Children already placed from an earlier parent are left out before counting, so they use up
    // none of the row offsets.
    for (const std::string& next : connectedRooms(parent))
      if (!contains(placed, next)) fresh.push_back(next);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      const auto ki = static_cast<std::int64_t>(k);
      // Children fan out around the parent's row: k = 0, 1, 2, 3, 4 gives 0, -1, 1, -2, 2. For odd
      // k the sum k + 1 is even, so the division is exact.
      const std::int64_t offset = k == 0 ? 0 : (k % 2 == 1 ? -(ki + 1) / 2 : ki / 2);
      const std::string& child = fresh[k];
      column[child] = distance.contains(child) ? std::max(c, distance[child]) : c;
      row[child] = r + offset;
      placed.push_back(child);
      queue.push_back(child);
    }
  }
  // These rooms are put on row 0 without looking whether the cell is taken, so two rooms may share
  // one.
  for (const std::string& room : explored) {
    if (!column.contains(room)) {
      column[room] = distance[room];
      row[room] = 0;
    }
  }

  // The start is in both maps by now, so begin() is valid. The ranges include unexplored rooms.
  std::int64_t minRow = row.begin()->second;
  std::int64_t maxRow = minRow;
  std::int64_t maxColumn = column.begin()->second;
  for (const auto& [room, value] : row) {
    minRow = std::min(minRow, value);
    maxRow = std::max(maxRow, value);
  }
  for (const auto& [room, value] : column) maxColumn = std::max(maxColumn, value);

  PlainLayout layout;
  // With column 1 as the last, 3 * 170 = 510 is raised to 560. At least two rows are counted, and
  // up to two give 330, which is raised to 420.
  layout.width = std::max(560.0, static_cast<double>(maxColumn + 2) * 170);
  layout.height = std::max(
      420.0, static_cast<double>(std::max<std::int64_t>(2, maxRow - minRow + 1) + 1) * 110);
  // Row 0 is at half the height whatever the other rows are; the drawing is not shifted to fit all
  // rows.
  for (const std::string& room : explored) {
    layout.positions.push_back({room,
                                {static_cast<double>(column[room]) * 170 + 90,
                                 static_cast<double>(row[room]) * 110 + layout.height / 2}});
  }
  return layout;
}

TEST(LocationGraphTest, FastLayoutEqualsThePlainAlgorithmOnRandomStories) {
  // The seed determines the case to rebuild, and it is printed on failure. ASSERT stops at the
  // first seed that differs.
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    const test::RandomCase c = test::randomCase(seed);
    const LocationGraph graph(c.story);
    const GraphLayout fast = computeGraphLayout(graph, c.visited);
    const PlainLayout plain = plainLayout(*c.story, c.visited);
    ASSERT_EQ(namedPositions(graph, fast), plain.positions) << "seed " << seed;
    ASSERT_EQ(fast.width, plain.width) << "seed " << seed;
    ASSERT_EQ(fast.height, plain.height) << "seed " << seed;
  }
}

}  // namespace
}  // namespace tavrune
