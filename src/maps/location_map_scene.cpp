/*
 * Turns a story's room graph and the visited nodes into what the map draws. buildLocationMapScene
 * works out the explored rooms once and hands the same list to the layout, the passages and the
 * counts, so the three agree. Moving the map into view is a separate calculation that takes the
 * finished layout and the current room's centre.
 */
#include "maps/location_map_scene.h"

#include <algorithm>

namespace tavrune {

namespace {

// Half the room's box plus the space kept around the content when fitting.
constexpr double kFitMarginX = 70 + 28;
constexpr double kFitMarginY = 35 + 28;

}  // namespace

// Absent in two cases: the current node has no room in the story, or its room is not among the
// explored rooms of the layout.
std::optional<MapPoint> LocationMapScene::currentPoint() const {
  if (!currentRoom) return std::nullopt;
  for (const RoomPosition& position : layout.positions)
    if (position.room == *currentRoom) return position.centre;
  return std::nullopt;
}

// Whole-number division truncates: 3 of 7 rooms gives 300 / 7 = 42. The max keeps a story without
// rooms from dividing by zero.
ExplorationCounts countExploration(const LocationGraph& graph, std::size_t exploredRooms) {
  const std::size_t all = graph.roomCount();
  return {exploredRooms, all,
          static_cast<int>(exploredRooms * 100 / std::max<std::size_t>(all, 1))};
}

std::vector<MapPassage> computeMapPassages(const LocationGraph& graph,
                                           const OrderedSet& visitedNodeIds,
                                           const std::vector<RoomIndex>& exploredRooms) {
  std::vector<bool> visited(graph.nodeCount(), false);
  for (const std::string& id : visitedNodeIds)
    if (auto node = graph.nodeIndex(id)) visited[*node] = true;
  constexpr std::size_t kUnexplored = static_cast<std::size_t>(-1);
  std::vector<std::size_t> exploredAt(graph.roomCount(), kUnexplored);
  for (std::size_t i = 0; i < exploredRooms.size(); ++i) exploredAt[exploredRooms[i]] = i;

  // Marks that hold room + 1 of the room being drawn: the rooms listed as its
  // neighbours, and the rooms whose visited nodes lead back into it (by any
  // exit, or by a plain target).
  std::vector<RoomIndex> neighbourOf(graph.roomCount(), 0);
  std::vector<RoomIndex> entersFrom(graph.roomCount(), 0);
  std::vector<RoomIndex> plainFrom(graph.roomCount(), 0);
  std::vector<RoomIndex> neighbours;
  std::vector<MapPassage> passages;
  for (std::size_t order = 0; order < exploredRooms.size(); ++order) {
    const RoomIndex room = exploredRooms[order];
    // Adding 1 keeps room 0 apart from the zeros the mark vectors start with. Marks left by
    // earlier rooms never match this one, so the vectors need no clearing between rooms.
    const RoomIndex mark = room + 1;
    neighbours.clear();
    for (NodeIndex node : graph.nodesOfRoom(room)) {
      if (!visited[node]) continue;
      for (const auto& exit : graph.exitsOfNode(node)) {
        if (exploredAt[exit.room] == kUnexplored || neighbourOf[exit.room] == mark) continue;
        neighbourOf[exit.room] = mark;
        neighbours.push_back(exit.room);
      }
    }
    for (const auto& entry : graph.entriesOfRoom(room)) {
      if (!visited[entry.node]) continue;
      const RoomIndex from = graph.roomOfNode(entry.node);
      entersFrom[from] = mark;
      if (entry.plainTarget) plainFrom[from] = mark;
    }
    // Say room A was explored before B. If visited nodes lead both ways, A draws the pair and B
    // skips it here. If only B leads to A, A never listed B, so B draws the passage, one-way, from
    // itself.
    for (RoomIndex other : neighbours) {
      // A neighbour drawn before this room listed this room among its own
      // neighbours, and the pair is already drawn.
      if (exploredAt[other] < order && entersFrom[other] == mark) continue;
      passages.push_back({room, other, plainFrom[other] == mark});
    }
  }
  return passages;
}

LocationMapScene buildLocationMapScene(const LocationGraph& graph, const OrderedSet& visitedNodeIds,
                                       std::string_view currentNodeId) {
  LocationMapScene scene;
  const std::vector<RoomIndex> explored = graph.exploredRooms(visitedNodeIds);
  // layoutExploredRooms expects at least one visited id; without any, the layout keeps its default
  // empty 400 by 400.
  if (!visitedNodeIds.empty()) scene.layout = layoutExploredRooms(graph, explored);
  scene.passages = computeMapPassages(graph, visitedNodeIds, explored);
  scene.currentRoom = graph.roomOfNode(currentNodeId);
  scene.counts = countExploration(graph, explored.size());
  return scene;
}

std::optional<MapTranslation> fitMapWithCurrentLocation(MapPoint current, const GraphLayout& layout,
                                                        double width, double height) {
  if (width <= 0 || height <= 0 || layout.positions.empty()) return std::nullopt;
  double minX = layout.positions.front().centre.x;
  double maxX = minX;
  double minY = layout.positions.front().centre.y;
  double maxY = minY;
  for (const RoomPosition& position : layout.positions) {
    minX = std::min(minX, position.centre.x);
    maxX = std::max(maxX, position.centre.x);
    minY = std::min(minY, position.centre.y);
    maxY = std::max(maxY, position.centre.y);
  }
  minX -= kFitMarginX;
  maxX += kFitMarginX;
  minY -= kFitMarginY;
  maxY += kFitMarginY;

  MapTranslation move;
  // The clamp needs its lower limit below its upper one, which holds only when the content is
  // wider than the viewport. With width 400, content from -8 to 698 and the current room at 600,
  // the wish is 280 - 600 = -320, held to 400 - 698 = -298.
  if (maxX - minX > width)
    move.x = std::clamp(0.7 * width - current.x, width - maxX, -minX);
  else
    move.x = (width - (maxX - minX)) / 2 - minX;
  if (maxY - minY > height)
    move.y = std::clamp(height / 2 - current.y, height - maxY, -minY);
  else
    move.y = (height - (maxY - minY)) / 2 - minY;
  return move;
}

}  // namespace tavrune
