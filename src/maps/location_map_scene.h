#pragma once

// What the location map draws for one game state: the explored rooms with
// their centres, the passages between them (two-way or one-way), the current
// room, the exploration counts of the header, and the initial move that
// brings the current room into view. Free of any toolkit, so the painter only
// draws what this decides.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "maps/location_graph.h"

namespace tavrune {

// A passage drawn between two explored rooms; a one-way passage leads from
// `from` to `to`.
struct MapPassage {
  RoomIndex from = 0;
  RoomIndex to = 0;
  bool twoWay = false;
  friend bool operator==(const MapPassage&, const MapPassage&) = default;
};

// "{explored} / {all} Explored ({percent}%)": the percent is truncated.
struct ExplorationCounts {
  std::size_t explored = 0;
  std::size_t all = 0;
  int percent = 0;
};

// A pure translation of the map (zoom 1).
struct MapTranslation {
  double x = 0;
  double y = 0;
};

struct LocationMapScene {
  GraphLayout layout;
  std::vector<MapPassage> passages;
  std::optional<RoomIndex> currentRoom;  // room of the current node, when it is one
  ExplorationCounts counts;

  // The centre of the current room, when that room is explored.
  std::optional<MapPoint> currentPoint() const;
};

ExplorationCounts countExploration(const LocationGraph& graph, std::size_t exploredRooms);

// The passages between explored rooms, judged from the visited nodes only: a
// room's neighbours come from the exits of its visited nodes that lead to
// explored rooms. Each pair of rooms is drawn once, from the room explored
// first; it is two-way when a visited node of the other room has a plain
// target (not a dice outcome) back in the first room.
std::vector<MapPassage> computeMapPassages(const LocationGraph& graph,
                                           const OrderedSet& visitedNodeIds,
                                           const std::vector<RoomIndex>& exploredRooms);

LocationMapScene buildLocationMapScene(const LocationGraph& graph, const OrderedSet& visitedNodeIds,
                                       std::string_view currentNodeId);

// The move that shows the current room when the map opens in a viewport of
// width by height: content wider than the viewport puts the current room at
// 70% of the width (without showing space beyond the content), narrower
// content is centred; the same vertically with the current room in the
// middle. Absent for an empty viewport.
std::optional<MapTranslation> fitMapWithCurrentLocation(MapPoint current, const GraphLayout& layout,
                                                        double width, double height);

}  // namespace tavrune
