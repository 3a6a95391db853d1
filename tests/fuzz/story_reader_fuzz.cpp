// Story documents come from strangers. Invariant: reading a document either
// gives a story or throws JsonTypeError; playing its first node either works
// or throws StoryStateError; nothing else escapes and nothing crashes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ultimate_game_engine.h"
#include "models/story.h"

using namespace tavrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  boost::system::error_code error;
  json::value document = json::parse(text, error);
  if (error || !document.is_object()) return 0;
  std::shared_ptr<const StoryCampaign> story;
  try {
    story = std::make_shared<const StoryCampaign>(StoryCampaign::fromJson(document.get_object()));
  } catch (const JsonTypeError&) {
    return 0;
  }
  for (const auto& [id, node] : story->nodes) (void)node.roomName();

  auto player = std::make_shared<PlayerState>();
  player->flags.insertOrAssign("a", true);
  player->inventory.push_back(InventoryItem{.id = "key"});
  UltimateGameEngine engine(player, story, std::make_shared<SeededRandomSource>(size));
  try {
    (void)engine.getResolvedDescription();
    const auto choices = engine.getAvailableChoices();
    // Play a few turns through whatever the document offers.
    for (int turn = 0; turn < 4 && !choices.empty(); ++turn) {
      const auto available = engine.getAvailableChoices();
      if (available.empty()) break;
      try {
        engine.executeChoice(available[static_cast<std::size_t>(turn) % available.size()]);
      } catch (const ChoiceError&) {
        break;
      }
      (void)engine.getResolvedDescription();
    }
  } catch (const StoryStateError&) {
  }
  return 0;
}
