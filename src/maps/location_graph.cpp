/*
 * Turns the nodes of a story into a graph of rooms and places the explored rooms on a canvas. The
 * constructor groups nodes into rooms, collects the exits between rooms, reduces them to distinct
 * connections and then walks breadth-first from the start room, once for distances and once for
 * grid cells; each stage reads what earlier ones filled, so their order matters. Groupings are
 * stored as one flat array plus offsets: group i runs from offsets[i] up to, but not including,
 * offsets[i + 1]. The layout functions turn grid cells into canvas coordinates.
 */
#include "maps/location_graph.h"

#include <algorithm>
#include <utility>

namespace tavrune {

// The returned text is the identity of a room: buildRooms puts nodes with exactly the same text
// into one room.
std::string mapRoomName(const StoryNode& node) {
  // A node has a handful of assets: a scan touches less memory than the
  // map's hash look-up, which matters when a graph is built over every node.
  for (const auto& [key, value] : node.assets)
    if (key == "location") return value;
  return node.roomName();
}

LocationGraph::LocationGraph(std::shared_ptr<const StoryCampaign> story)
    : story_(std::move(story)) {
  // The story must not be null, as this first stage already dereferences it.
  buildRooms();
  buildExits();
  buildConnections();
  measureDistances();
  placeRooms();
}

void LocationGraph::buildRooms() {
  const auto& nodes = story_->nodes;
  nodeIndex_.reserve(nodes.size());
  nodeRoom_.reserve(nodes.size());
  std::unordered_map<std::string, RoomIndex> roomIndex;
  std::vector<std::uint32_t> roomSizes;
  NodeIndex index = 0;
  for (const auto& [id, node] : nodes) {
    // The keys are views of the ids inside the story, which stay valid because story_ shares
    // ownership of it.
    nodeIndex_.emplace(std::string_view(id), index++);
    std::string name = mapRoomName(node);
    // Rooms are numbered in order of first appearance, the next number being the count so far. The
    // name is copied into the map here, so it can still be moved into roomNames_ below.
    auto [found, added] = roomIndex.try_emplace(name, static_cast<RoomIndex>(roomNames_.size()));
    if (added) {
      roomNames_.push_back(std::move(name));
      roomSizes.push_back(0);
    }
    nodeRoom_.push_back(found->second);
    ++roomSizes[found->second];
  }

  // Nodes grouped by room, each group in story order.
  roomNodeOffsets_.assign(roomNames_.size() + 1, 0);
  // Running sums turn sizes into start positions. Nodes in Hall, Cellar, Hall get rooms 0, 1, 0
  // and sizes 2, 1, so the offsets are 0, 2, 3 and the grouped nodes 0, 2, 1.
  for (std::size_t room = 0; room < roomSizes.size(); ++room)
    roomNodeOffsets_[room + 1] = roomNodeOffsets_[room] + roomSizes[room];
  roomNodes_.resize(nodeRoom_.size());
  // Holds the next free slot of each room. The last offset is the total, not the start of a room,
  // so it is left out.
  std::vector<std::uint32_t> fill(roomNodeOffsets_.begin(), roomNodeOffsets_.end() - 1);
  for (NodeIndex node = 0; node < nodeRoom_.size(); ++node)
    roomNodes_[fill[nodeRoom_[node]]++] = node;

  if (!nodeRoom_.empty()) {
    // A starting node that the story lacks falls back to room 0, the room of the first node.
    // Without nodes startRoom_ stays empty, and both walks end early.
    const auto start = roomOfNode(story_->startingNode);
    startRoom_ = start ? *start : RoomIndex{0};
  }
}

void LocationGraph::buildExits() {
  exitOffsets_.reserve(nodeRoom_.size() + 1);
  exitOffsets_.push_back(0);
  NodeIndex index = 0;
  for (const auto& entry : story_->nodes) {
    // The counter matches the numbering of buildRooms because both loops go through the same
    // unchanged map in the same order.
    const RoomIndex from = nodeRoom_[index++];
    auto addExit = [&](const std::string& target, bool plainTarget) {
      // Targets that the story lacks and moves within one room give no exit. Several choices
      // leading to the same room each keep their own exit.
      if (auto room = roomOfNode(target); room && *room != from)
        exits_.push_back({*room, plainTarget});
    };
    for (const Choice& choice : entry.second.choices) {
      // A restart does not count as a way between rooms, so it adds no exit.
      if (choice.type == "restart") continue;
      addExit(choice.targetNode, true);
      if (choice.rollDetails) {
        addExit(choice.rollDetails->successNode, false);
        addExit(choice.rollDetails->failureNode, false);
      }
    }
    // Closes the range of this node even when it added nothing; two equal offsets then mean an
    // empty range.
    exitOffsets_.push_back(static_cast<std::uint32_t>(exits_.size()));
  }

  // The same exits grouped by the room they lead into.
  entryOffsets_.assign(roomNames_.size() + 1, 0);
  // Counts go one slot up so that the sums below leave each room's start in its own slot: counts
  // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  for (const NodeExit& exit : exits_) ++entryOffsets_[exit.room + 1];
  for (std::size_t room = 0; room < roomNames_.size(); ++room)
    entryOffsets_[room + 1] += entryOffsets_[room];
  entries_.resize(exits_.size());
  std::vector<std::uint32_t> fill(entryOffsets_.begin(), entryOffsets_.end() - 1);
  // Records the node each exit comes from. Going through the nodes in story order keeps the
  // entries of every room in that order too.
  for (NodeIndex node = 0; node < nodeRoom_.size(); ++node)
    for (const NodeExit& exit : exitsOfNode(node))
      entries_[fill[exit.room]++] = {node, exit.plainTarget};
}

void LocationGraph::buildConnections() {
  const std::size_t rooms = roomNames_.size();
  connectionOffsets_.reserve(rooms + 1);
  connectionOffsets_.push_back(0);
  // lastAddedFor[r] == room + 1 when r is already in the list of room.
  std::vector<RoomIndex> lastAddedFor(rooms, 0);
  for (RoomIndex room = 0; room < rooms; ++room) {
    for (NodeIndex node : nodesOfRoom(room)) {
      for (const NodeExit& exit : exitsOfNode(node)) {
        // Storing room + 1 keeps 0 free for "never added", and the array needs no clearing between
        // rooms. Connections keep the order in which exits first name them, which later decides
        // the rows in placeRooms, and they run one way only.
        if (lastAddedFor[exit.room] == room + 1) continue;
        lastAddedFor[exit.room] = room + 1;
        connections_.push_back(exit.room);
      }
    }
    connectionOffsets_.push_back(static_cast<std::uint32_t>(connections_.size()));
  }
}

void LocationGraph::measureDistances() {
  // -1 marks a room not reached yet, and distance() turns it into no value.
  distances_.assign(roomNames_.size(), -1);
  if (!startRoom_) return;
  std::vector<RoomIndex> queue;
  queue.reserve(roomNames_.size());
  distances_[*startRoom_] = 0;
  queue.push_back(*startRoom_);
  // The vector serves as a queue, with head as its front. Rooms leave it in order of distance, so
  // the first time a room is reached is also the shortest way to it.
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const RoomIndex room = queue[head];
    for (RoomIndex next : connectedRooms(room)) {
      if (distances_[next] >= 0) continue;
      distances_[next] = distances_[room] + 1;
      queue.push_back(next);
    }
  }
}

void LocationGraph::placeRooms() {
  cells_.assign(roomNames_.size(), Cell{});
  placed_.assign(roomNames_.size(), false);
  if (!startRoom_) return;
  std::vector<RoomIndex> queue;
  queue.reserve(roomNames_.size());
  placed_[*startRoom_] = true;
  queue.push_back(*startRoom_);
  std::vector<RoomIndex> fresh;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const RoomIndex parent = queue[head];
    const std::int64_t column = cells_[parent].column + 1;
    const std::int64_t row = cells_[parent].row;
    // The rooms not yet placed are chosen when the parent leaves the queue.
    fresh.clear();
    // Collected first so that k counts only new rooms; a connected room that already has a cell
    // leaves no gap in the fan.
    for (RoomIndex next : connectedRooms(parent))
      if (!placed_[next]) fresh.push_back(next);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      // Rows fan out around the parent's: 0, -1, +1, -2, +2, ...
      const auto half = static_cast<std::int64_t>((k + 1) / 2);
      // For k = 1, 2, 3 half is 1, 1, 2, so the offsets are -1, +1, -2: four children of a parent
      // on row 3 take rows 3, 2, 4 and 1.
      const std::int64_t offset = k % 2 == 1 ? -half : half;
      const RoomIndex child = fresh[k];
      cells_[child] = {std::max(column, distances_[child] >= 0 ? distances_[child] : column),
                       row + offset};
      // Marked on entering the queue, not on leaving it, so that a later parent cannot place the
      // room a second time.
      placed_[child] = true;
      queue.push_back(child);
      bounds_.minRow = std::min(bounds_.minRow, cells_[child].row);
      bounds_.maxRow = std::max(bounds_.maxRow, cells_[child].row);
      // No lowest column is tracked, as each child stands to the right of its parent.
      bounds_.maxColumn = std::max(bounds_.maxColumn, cells_[child].column);
    }
  }
}

std::optional<NodeIndex> LocationGraph::nodeIndex(std::string_view nodeId) const {
  auto found = nodeIndex_.find(nodeId);
  if (found == nodeIndex_.end()) return std::nullopt;
  return found->second;
}

// Also used while the graph is being built, which works only once buildRooms has filled nodeIndex_
// and nodeRoom_.
std::optional<RoomIndex> LocationGraph::roomOfNode(std::string_view nodeId) const {
  auto node = nodeIndex(nodeId);
  if (!node) return std::nullopt;
  return nodeRoom_[*node];
}

// The room must be a valid index, as it is not checked. The span looks into the graph's own array
// and must not outlive the graph.
std::span<const NodeIndex> LocationGraph::nodesOfRoom(RoomIndex room) const {
  return std::span(roomNodes_)
      .subspan(roomNodeOffsets_[room], roomNodeOffsets_[room + 1] - roomNodeOffsets_[room]);
}

std::span<const LocationGraph::NodeExit> LocationGraph::exitsOfNode(NodeIndex node) const {
  return std::span(exits_).subspan(exitOffsets_[node], exitOffsets_[node + 1] - exitOffsets_[node]);
}

std::span<const RoomIndex> LocationGraph::connectedRooms(RoomIndex room) const {
  return std::span(connections_)
      .subspan(connectionOffsets_[room], connectionOffsets_[room + 1] - connectionOffsets_[room]);
}

// Holds one entry per exit, so a node with two choices into the room appears twice.
std::span<const LocationGraph::NodeEntry> LocationGraph::entriesOfRoom(RoomIndex room) const {
  return std::span(entries_).subspan(entryOffsets_[room],
                                     entryOffsets_[room + 1] - entryOffsets_[room]);
}

std::optional<std::int64_t> LocationGraph::distance(RoomIndex room) const {
  if (distances_[room] < 0) return std::nullopt;
  return distances_[room];
}

std::optional<LocationGraph::Cell> LocationGraph::placement(RoomIndex room) const {
  // Needed because a room without a place still has a default cell, which would look like a real
  // position.
  if (!placed_[room]) return std::nullopt;
  return cells_[room];
}

std::vector<RoomIndex> LocationGraph::exploredRooms(const OrderedSet& visitedNodeIds) const {
  std::vector<RoomIndex> explored;
  std::vector<bool> seen(roomNames_.size(), false);
  for (const std::string& id : visitedNodeIds) {
    const auto room = roomOfNode(id);
    // Skips ids that the story lacks and rooms already listed, so each room appears once, at the
    // place of its first visited node.
    if (!room || seen[*room]) continue;
    seen[*room] = true;
    explored.push_back(*room);
  }
  return explored;
}

GraphLayout computeGraphLayout(const LocationGraph& graph, const OrderedSet& visitedNodeIds) {
  // No visited nodes give a default layout. Visited ids that the story lacks still give a canvas
  // sized for the whole story, just without positions.
  if (visitedNodeIds.empty()) return {};
  return layoutExploredRooms(graph, graph.exploredRooms(visitedNodeIds));
}

GraphLayout layoutExploredRooms(const LocationGraph& graph, std::span<const RoomIndex> explored) {
  using M = MapLayoutMetrics;
  GraphLayout layout;
  // A story without nodes has nothing to place (and no start room to place from).
  if (!graph.startRoom()) return layout;

  std::vector<LocationGraph::Cell> cells;
  cells.reserve(explored.size());

  // The placement of the whole story bounds the canvas; an explored room the
  // start room cannot reach stands on row 0 in the column of its room number,
  // possibly on top of another room.
  const LocationGraph::Bounds placed = graph.placementBounds();
  std::int64_t maxColumn = placed.maxColumn;
  for (RoomIndex room : explored) {
    auto cell = graph.placement(room);
    if (!cell) {
      cell = LocationGraph::Cell{static_cast<std::int64_t>(room), 0};
      maxColumn = std::max(maxColumn, cell->column);
    }
    cells.push_back(*cell);
  }
  // Row 0 (the start room's) is always within the placed rows.
  const std::int64_t rowSpan = placed.maxRow - placed.minRow + 1;
  // Columns count from 0, so maxColumn + 2 leaves one column to spare: a highest column of 3 gives
  // five pitches, unless the minimum width is larger.
  layout.width = std::max(M::kMinWidth, static_cast<double>(maxColumn + 2) * M::kColumnPitch);
  // At least two rows are counted, plus one to spare: a single row gives three pitches and four
  // rows give five.
  layout.height = std::max(
      M::kMinHeight, static_cast<double>(std::max<std::int64_t>(2, rowSpan) + 1) * M::kRowPitch);

  // Rows are not shifted by the lowest row: row 0 is always at half the height.
  layout.positions.reserve(explored.size());
  // A second pass, because the vertical position needs the final height. cells[i] belongs to
  // explored[i], as the first loop added one cell per room.
  for (std::size_t i = 0; i < explored.size(); ++i) {
    layout.positions.push_back(
        {explored[i],
         {static_cast<double>(cells[i].column) * M::kColumnPitch + M::kLeftMargin,
          static_cast<double>(cells[i].row) * M::kRowPitch + layout.height / 2}});
  }
  return layout;
}

}  // namespace tavrune
