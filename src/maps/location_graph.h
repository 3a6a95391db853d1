#pragma once

// The rooms of a story as a graph, and where the explored rooms stand on the
// location map.
//
// Everything that depends only on the story (rooms, passages, distances from
// the start room and the placement of every reachable room) is worked out
// once, when the graph is built; a story never changes, so whoever shows the
// map keeps the graph beside the story it was built from. A layout for a set
// of visited nodes then costs only a pass over that set.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/ordered_map.h"
#include "models/story.h"

namespace tavrune {

using RoomIndex = std::uint32_t;
using NodeIndex = std::uint32_t;

// The room a node belongs to on the map: its "location" asset whenever that
// entry is present (even when empty), otherwise the node's room name.
std::string mapRoomName(const StoryNode& node);

struct MapPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// Where one explored room stands on the map canvas.
struct RoomPosition {
  RoomIndex room = 0;
  MapPoint centre;
  friend bool operator==(const RoomPosition&, const RoomPosition&) = default;
};

// The layout of the explored rooms: their centres, in exploration order, and
// the size of the map canvas.
struct GraphLayout {
  std::vector<RoomPosition> positions;
  double width = 400;
  double height = 400;
};

// Column pitch, row pitch, x of column 0, and the canvas limits.
struct MapLayoutMetrics {
  static constexpr double kColumnPitch = 170;
  static constexpr double kRowPitch = 110;
  static constexpr double kLeftMargin = 90;
  static constexpr double kMinWidth = 560;
  static constexpr double kMinHeight = 420;
  static constexpr double kEmptySize = 400;
};

// The room graph of one story, built once and never changed.
class LocationGraph {
 public:
  // One passage out of a node: the room reached and whether it is the
  // choice's plain target (rather than a dice outcome).
  struct NodeExit {
    RoomIndex room = 0;
    bool plainTarget = false;
  };

  // A grid cell of the placement: column and row (row 0 is the middle row).
  struct Cell {
    std::int64_t column = 0;
    std::int64_t row = 0;
  };

  // The extent of the placement over every reachable room.
  struct Bounds {
    std::int64_t minRow = 0;
    std::int64_t maxRow = 0;
    std::int64_t maxColumn = 0;
  };

  explicit LocationGraph(std::shared_ptr<const StoryCampaign> story);

  // The story this graph was built from (kept alive by the graph).
  const std::shared_ptr<const StoryCampaign>& story() const { return story_; }

  std::size_t nodeCount() const { return nodeRoom_.size(); }
  std::size_t roomCount() const { return roomNames_.size(); }
  // Rooms are numbered in order of first appearance in the story.
  const std::string& roomName(RoomIndex room) const { return roomNames_[room]; }
  std::optional<NodeIndex> nodeIndex(std::string_view nodeId) const;
  std::optional<RoomIndex> roomOfNode(std::string_view nodeId) const;
  RoomIndex roomOfNode(NodeIndex node) const { return nodeRoom_[node]; }

  // The nodes of a room, in story order.
  std::span<const NodeIndex> nodesOfRoom(RoomIndex room) const;
  // The passages out of a node to other rooms: for each choice that is not a
  // restart, in order, the rooms of its target, success and failure nodes
  // that exist (repeats kept).
  std::span<const NodeExit> exitsOfNode(NodeIndex node) const;
  // The rooms a room has passages to, each once, in order of discovery over
  // its nodes in story order and their exits.
  std::span<const RoomIndex> connectedRooms(RoomIndex room) const;

  // One exit that leads into a room, seen from the node it leaves.
  struct NodeEntry {
    NodeIndex node = 0;
    bool plainTarget = false;
  };
  // Every exit of another room's node that leads into this room.
  std::span<const NodeEntry> entriesOfRoom(RoomIndex room) const;

  // The start room: the room of the starting node, or the first room when the
  // starting node does not exist. Absent only for a story without nodes.
  std::optional<RoomIndex> startRoom() const { return startRoom_; }
  // Breadth-first distance from the start room; absent when unreachable.
  std::optional<std::int64_t> distance(RoomIndex room) const;
  // The cell the placement walk gave the room; absent when unreachable.
  std::optional<Cell> placement(RoomIndex room) const;
  Bounds placementBounds() const { return bounds_; }

  // The rooms of the visited ids that are nodes of the story, each once, in
  // order of first visit.
  std::vector<RoomIndex> exploredRooms(const OrderedSet& visitedNodeIds) const;

 private:
  void buildRooms();
  void buildExits();
  void buildConnections();
  void measureDistances();
  void placeRooms();

  std::shared_ptr<const StoryCampaign> story_;
  std::unordered_map<std::string_view, NodeIndex> nodeIndex_;  // views into story_
  std::vector<RoomIndex> nodeRoom_;
  std::vector<std::string> roomNames_;
  // Compressed lists: entries of item i lie in [offsets[i], offsets[i + 1]).
  std::vector<std::uint32_t> roomNodeOffsets_;
  std::vector<NodeIndex> roomNodes_;
  std::vector<std::uint32_t> exitOffsets_;
  std::vector<NodeExit> exits_;
  std::vector<std::uint32_t> entryOffsets_;
  std::vector<NodeEntry> entries_;
  std::vector<std::uint32_t> connectionOffsets_;
  std::vector<RoomIndex> connections_;

  std::optional<RoomIndex> startRoom_;
  std::vector<std::int64_t> distances_;  // -1: unreachable
  std::vector<Cell> cells_;
  std::vector<bool> placed_;
  Bounds bounds_;
};

// Places the explored rooms of visitedNodeIds: columns by distance from the
// start room, rows fanning out where a room branches, computed over the whole
// story so that a room keeps its place as the player explores further.
// Explored rooms the start room cannot reach stand on row 0 in the column of
// their room number. Without visited ids the layout is empty and 400 by 400.
GraphLayout computeGraphLayout(const LocationGraph& graph, const OrderedSet& visitedNodeIds);

// The same for explored rooms already worked out (LocationGraph::exploredRooms)
// from at least one visited id.
GraphLayout layoutExploredRooms(const LocationGraph& graph, std::span<const RoomIndex> explored);

}  // namespace tavrune
