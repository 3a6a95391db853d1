// Character files may be hand-edited or damaged. Invariants: a document (in
// either form) reads to a character or throws JsonTypeError; what the writer
// writes reads back to the same text (the file format is stable).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/character.h"

using namespace tavrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Protagonist hero;
  try {
    hero = Protagonist::fromDocument(text);
  } catch (const JsonTypeError&) {
    return 0;
  }
  (void)hero.effectivePortraitPath();
  (void)hero.skills.toMap();
  (void)hero.attributes.getModifier("str");
  const std::string written = json::serialize(hero.toJson());
  const std::string rewritten = json::serialize(Protagonist::fromDocument(written).toJson());
  if (written != rewritten) std::abort();

  // The same document as an in-play record, which is read with looser flags.
  boost::system::error_code error;
  json::value document = json::parse(text, error);
  if (!error && document.is_object()) {
    try {
      const PlayerState state = PlayerState::fromJson(document.get_object());
      if (PlayerState::fromJson(state.toJson()) != state) std::abort();
    } catch (const JsonTypeError&) {
    }
  }
  return 0;
}
