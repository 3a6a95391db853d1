// Character files may be hand-edited or damaged. Invariants: a document (in
// either form) reads to a character or throws JsonTypeError; what the writer
// writes reads back to the same text (the file format is stable); saving the
// character through the storage service puts files only inside the
// characters folder, and what it saved lists back as the same character.
// The service saves into a scratch documents folder in memory, without
// flushing to disk (fuzz_scratch.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_scratch.h"
#include "models/character.h"
#include "services/character_storage_service.h"

using namespace tavrune;

namespace {

const std::filesystem::path& documents() {
  static const std::filesystem::path folder = fuzz::scratchFolder("character-fuzz");
  static const fuzz::ScratchCleanup cleanup(folder);
  return folder;
}

const CharacterStorageService& storage() {
  static const CharacterStorageService service = [] {
    Environment environment;
    environment.documentsDir = documents();
    environment.assets = std::make_shared<AssetBundle>(documents() / "no-bundle");
    environment.durableWrites = false;
    return CharacterStorageService(environment);
  }();
  return service;
}

bool isInside(const std::filesystem::path& root, const std::filesystem::path& path) {
  const auto relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

// Saves the character and checks where its files went and what lists back.
void saveAndList(Protagonist hero) {
  // A portrait that names a file would make the service copy that file of
  // this machine; the copy itself is covered by the storage tests.
  if (hero.portraitAsset.find_first_of("/\\") != std::string::npos) hero.portraitAsset.clear();
  std::error_code ignored;
  std::filesystem::remove_all(documents(), ignored);
  std::filesystem::create_directories(documents());
  const Protagonist saved = storage().saveCharacter(hero);

  const auto folder = documents() / "Tavrune" / "characters";
  for (const auto& item : std::filesystem::recursive_directory_iterator(documents())) {
    if (!isInside(folder, item.path()) && !isInside(item.path(), folder) &&
        item.path().lexically_normal() != folder.lexically_normal()) {
      std::abort();
    }
  }
  const auto listed = storage().loadSavedUserCharacters();
  if (listed.size() > 1) std::abort();
  if (listed.size() == 1 &&
      json::serialize(listed.front().copyWith({.portraitAsset = ""}).toJson()) !=
          json::serialize(saved.copyWith({.portraitAsset = ""}).toJson())) {
    std::abort();
  }
}

}  // namespace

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
  saveAndList(hero);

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
