#pragma once

// Builds synthetic story documents for the benchmarks: a graph of nodes with
// conditional description segments, guarded choices, flag and inventory
// actions and dice checks, shaped like a real chapter but of any size.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrune::bench {

struct StoryShape {
  std::size_t nodeCount = 1000;
  std::uint64_t seed = 0x7a5e'2b0c'1d3f'4e59;
  std::size_t flagCount = 64;    // distinct flags the conditions and actions use
  std::size_t itemCount = 16;    // distinct items the conditions and actions use
  std::size_t nodesPerRoom = 4;  // consecutive nodes that share one "location"
  // Other choices lead anywhere (0) or to a node at most this far away in
  // story order, which spreads the rooms out like a hand-written map.
  std::size_t linkSpan = 0;
};

// The JSON text of a story with shape.nodeCount nodes, "node_0" .. "node_{N-1}",
// starting at "node_0". Every node has 2 to 4 choices; its first choice has no
// condition and is a plain move to the next node, so a walk never gets stuck
// and never reaches a missing node. Each node carries about 300 bytes of
// description text. The same shape always gives the same text.
std::string generateStory(const StoryShape& shape);

}  // namespace tavrune::bench
