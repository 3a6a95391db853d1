#include "services/character_storage_service.h"

#include <chrono>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "models/ordered_map.h"
#include "platform/platform.h"
#include "services/atomic_file.h"
#include "services/campaign_storage_service.h"
#include "services/name_keys.h"

namespace tavrune {
namespace {

constexpr std::string_view kStockCharacterPrefix = "assets/characters/";
constexpr std::string_view kDefaultHeroFile = "character.json";
constexpr std::string_view kDefaultHeroPortrait = "character.jpg";
// How long a read or a direct write waits for the saves still being written
// before it goes ahead: a disk that does not answer must not hang the program.
constexpr std::chrono::seconds kPendingSavesWait{10};

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  for (auto prefix : prefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

bool isNetworkAddress(std::string_view reference) {
  return startsWithAny(reference, {"http://", "https://"});
}

// A Windows drive or a scheme: "C:/..." or "C:\...".
bool hasDriveColon(std::string_view reference) {
  return reference.find(":/") != std::string_view::npos ||
         reference.find(":\\") != std::string_view::npos;
}

// Every run of "/" becomes one "/", so that joined parts form a clean asset key.
std::string collapseSlashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string backslashesToSlashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// True when a relative file name would leave its folder: an absolute name or
// one with a ".." segment.
bool escapesFolder(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\' || hasDriveColon(name)) {
    return true;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

using platform::pathFromUtf8;
using platform::utf8FromPath;

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The same test for a path held as UTF-8 text (a portrait or picture reference).
bool isFileNamed(std::string_view text) {
  return isFile(pathFromUtf8(text));
}

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

// An absolute path on either system: "/..." or a drive path such as "C:/...".
bool isAbsoluteReference(std::string_view reference) {
  return reference.starts_with("/") || hasDriveColon(reference);
}

// A portrait that names a picture file on disk: neither an asset key, nor a
// network address, nor a bare file name (which is an asset name of the
// characters folder), but an absolute path (a relative one would be read from
// whatever folder the program was started in) of an existing file.
bool isPortraitFile(const std::string& portrait) {
  if (portrait.empty() || portrait.starts_with("assets/") || isNetworkAddress(portrait)) {
    return false;
  }
  if (!isAbsoluteReference(portrait) && !pathFromUtf8(portrait).is_absolute()) return false;
  return isFileNamed(portrait);
}

// Keeps a copy of the character file when it holds something other than
// expected: another program replaced or damaged it since this program wrote
// it. Returns the name of the copy; none when the file is as expected or gone.
// A copy, not a rename: should the write that follows fail, the file found
// stays in its place too.
std::optional<std::filesystem::path> keepChangedFile(const std::filesystem::path& file,
                                                     std::string_view expected,
                                                     std::string_view timeStamp, bool durable) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(file, error);
  if (!std::filesystem::exists(status)) return std::nullopt;
  std::string stamp;
  for (char c : timeStamp) stamp.push_back(c == ':' ? '-' : c);
  auto kept = file;
  kept += ".changed-" + stamp;
  if (!std::filesystem::is_regular_file(status)) {
    // Something else in its place (a folder): moved aside whole.
    std::filesystem::rename(file, kept);
    return kept;
  }
  const std::string found = readWholeFile(file);
  if (found == expected) return std::nullopt;
  writeFileAtomically(kept, found, {.durable = durable});
  return kept;
}

}  // namespace

CharacterStorageService::CharacterStorageService(const Environment& environment)
    : environment_(environment) {}

std::optional<std::filesystem::path> CharacterStorageService::charactersDir() const {
  if (environment_.documentsDir.empty()) return std::nullopt;
  auto folder = environment_.documentsDir / "Tavrune" / "characters";
  // Every save asks for the folder: one look suffices once it exists.
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return folder;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> CharacterStorageService::sessionFile() const {
  if (environment_.documentsDir.empty()) return std::nullopt;
  return environment_.documentsDir / "last_session.json";
}

void CharacterStorageService::awaitPendingSaves() const {
  if (!environment_.awaitSaves(kPendingSavesWait)) {
    environment_.debug("[CharacterStorage] Saves still being written after " +
                       std::to_string(kPendingSavesWait.count()) + " s; going ahead without them");
  }
}

Protagonist CharacterStorageService::saveCharacter(const Protagonist& protagonist) const {
  awaitPendingSaves();
  const auto portrait = writeCharacterFile(protagonist, nullptr);
  if (!portrait || *portrait == protagonist.portraitAsset) return protagonist;
  return protagonist.copyWith({.portraitAsset = *portrait});
}

void CharacterStorageService::writeCharacter(const Protagonist& protagonist) const {
  awaitPendingSaves();
  writeCharacterFile(protagonist, nullptr);
}

void CharacterStorageService::updateCharacterCampaignProgress(
    std::string_view campaignId, const CampaignProgressRecord& record,
    const Protagonist& protagonist) const {
  // The record goes straight into the character's document, which is what a
  // copy of the character holding it would write: an existing entry keeps
  // its place, a new one goes last.
  awaitPendingSaves();
  writeCharacterFile(protagonist, [&](json::object& document) {
    document["campaign_progress"].as_object()[campaignId] = record.toJson(document.storage());
  });
}

std::optional<std::string> CharacterStorageService::writeCharacterFile(
    const Protagonist& protagonist, const std::function<void(json::object&)>& amend) const {
  const auto folder = charactersDir();
  if (!folder) return std::nullopt;
  try {
    return writeCharacterFileOrThrow(*folder, protagonist, amend, std::nullopt, nullptr).first;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

CharacterFileWrite CharacterStorageService::replaceCharacterFile(
    const Protagonist& protagonist, const std::optional<std::string>& expected) const {
  awaitPendingSaves();
  const auto folder = charactersDir();
  if (!folder) {
    throw std::runtime_error(environment_.documentsDir.empty()
                                 ? "there is no documents folder"
                                 : "the folder " + utf8FromPath(environment_.documentsDir) +
                                       "/Tavrune/characters cannot be created");
  }
  CharacterFileWrite write;
  try {
    write.text =
        writeCharacterFileOrThrow(*folder, protagonist, nullptr, expected, &write.keptAs).second;
  } catch (const std::filesystem::filesystem_error& error) {
    const auto& path = error.path1().empty() ? *folder : error.path1();
    throw std::runtime_error("could not write " + utf8FromPath(path) + ": " +
                             error.code().message());
  }
  return write;
}

std::pair<std::string, std::string> CharacterStorageService::writeCharacterFileOrThrow(
    const std::filesystem::path& folder, const Protagonist& protagonist,
    const std::function<void(json::object&)>& amend, const std::optional<std::string>& expected,
    std::optional<std::filesystem::path>* keptAs) const {
  const std::string stem = fileStem(protagonist.name);
  const auto target = folder / pathFromUtf8(stem + ".jpg");
  const std::string targetText = utf8FromPath(target);
  // A character saved by earlier versions under a stem that lower-cased
  // only A-Z moves to its stem now: its portrait first, its file once the
  // new one is written. On a file system that ignores case both names may
  // be one file, which then stays.
  const std::string oldStem = asciiFileStem(protagonist.name);
  const bool moving = oldStem != stem;
  if (moving) {
    const auto oldPortrait = folder / pathFromUtf8(oldStem + ".jpg");
    std::error_code ignored;
    if (isFile(oldPortrait) && !isFile(target))
      std::filesystem::rename(oldPortrait, target, ignored);
  }
  std::string portrait = protagonist.portraitAsset;
  if (isPortraitFile(portrait)) {
    if (portrait != targetText && !isSameFile(pathFromUtf8(portrait), target)) {
      copyFileAtomically(pathFromUtf8(portrait), target, {.durable = environment_.durableWrites});
    }
    portrait = targetText;
  } else if (isFile(target)) {
    portrait = targetText;
  }
  // The file holds the character with the portrait found above; setting
  // that one member keeps its place in the document. The document is built
  // in an arena, starting on the stack, and dropped whole once written.
  unsigned char buffer[16384];
  json::monotonic_resource arena(buffer, sizeof buffer);
  json::object document = protagonist.toJson(&arena);
  if (portrait != protagonist.portraitAsset) document["portrait_asset"] = portrait;
  if (amend) amend(document);
  const auto file = folder / pathFromUtf8(stem + ".json");
  std::string text = json::serialize(document);
  if (expected && keptAs)
    *keptAs =
        keepChangedFile(file, *expected, environment_.timeStamp(), environment_.durableWrites);
  writeFileAtomically(file, text, {.durable = environment_.durableWrites});
  if (moving) {
    const auto oldFile = folder / pathFromUtf8(oldStem + ".json");
    std::error_code ignored;
    if (isFile(oldFile) && !isSameFile(oldFile, file)) std::filesystem::remove(oldFile, ignored);
  }
  return {portrait, text};
}

InventoryItem CharacterStorageService::decoupleItemAsset(const CampaignManifest& campaign,
                                                         const InventoryItem& item,
                                                         const Protagonist& protagonist,
                                                         PictureCopy copy) const {
  const std::string slug = itemSlug(protagonist.name);

  // The catalogue entry: the campaign's own, else the first installed
  // campaign's that has the item, which then stands in for the campaign.
  const CampaignItem* entry = campaign.items.find(item.id);
  const CampaignManifest* owner = &campaign;
  std::vector<CampaignManifest> installed;
  if (entry == nullptr) {
    installed = CampaignStorageService(environment_).loadAllInstalledCampaigns();
    for (const auto& candidate : installed) {
      if (const CampaignItem* found = candidate.items.find(item.id)) {
        entry = found;
        owner = &candidate;
        break;
      }
    }
  }

  InventoryItem result = item;
  if (result.asset.empty()) result.asset = entry ? entry->asset : "";
  if (result.description.empty()) result.description = entry ? entry->description : "";
  // A weight that is not a number is not greater than 0 either.
  if (!(result.weight > 0)) result.weight = entry ? entry->weight : 1.0;
  if (result.value < 1) result.value = entry ? entry->value : 0;
  if (result.category.empty() || result.category == "quest") {
    result.category = entry ? entry->category : "quest";
  }
  if (result.asset.empty()) return result;

  // An absolute path stays as it is on either system; Windows paths begin
  // with a drive ("C:/...").
  const std::string source =
      startsWithAny(result.asset, {"assets/", "http"}) || isAbsoluteReference(result.asset)
          ? result.asset
          : collapseSlashes(owner->path + "/" + result.asset);
  const auto folder = charactersDir();
  if (!folder) {
    result.asset = source;
    return result;
  }
  const auto target =
      *folder / pathFromUtf8(slug) / "items" / pathFromUtf8(safeFileNamePart(item.id) + ".jpg");
  if (isFile(target)) {
    result.asset = utf8FromPath(target);
    return result;
  }
  if (copy == PictureCopy::Later) {
    result.asset = source;
    return result;
  }

  std::filesystem::create_directories(target.parent_path());
  if (source.starts_with("assets/")) {
    // A picture the bundle cannot give is left as a reference to the bundle.
    try {
      if (environment_.assets)
        writeFileAtomically(target, environment_.assets->loadBytes(source),
                            {.durable = environment_.durableWrites});
    } catch (const std::exception&) {
    }
  } else if (!isNetworkAddress(source) && isFileNamed(source)) {
    copyFileAtomically(pathFromUtf8(source), target, {.durable = environment_.durableWrites});
  }
  result.asset = isFile(target) ? utf8FromPath(target) : source;
  return result;
}

std::vector<Protagonist> CharacterStorageService::loadSavedUserCharacters() const {
  awaitPendingSaves();
  std::vector<Protagonist> characters;
  const auto folder = charactersDir();
  if (!folder) return characters;

  std::vector<std::filesystem::path> files;
  try {
    for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
      if (entry.is_regular_file() && utf8FromPath(entry.path()).ends_with(".json")) {
        files.push_back(entry.path());
      }
    }
  } catch (const std::exception&) {
    return characters;
  }

  const std::string folderText = utf8FromPath(*folder);
  for (const auto& file : files) {
    try {
      Protagonist character = Protagonist::fromDocument(readWholeFile(file));
      const auto ownPortrait = *folder / pathFromUtf8(fileStem(character.name) + ".jpg");
      const std::string& portrait = character.portraitAsset;
      if (isFile(ownPortrait)) {
        character = character.copyWith({.portraitAsset = utf8FromPath(ownPortrait)});
      } else if (!startsWithAny(portrait, {"assets/", "http"}) && !hasDriveColon(portrait) &&
                 isFileNamed(folderText + "/" + portrait)) {
        character = character.copyWith({.portraitAsset = folderText + "/" + portrait});
      }
      characters.push_back(std::move(character));
    } catch (const std::exception&) {
      // An unreadable or malformed character file is left out of the roster.
    }
  }
  return characters;
}

std::vector<Protagonist> CharacterStorageService::loadBundledStockCharacters() const {
  std::vector<Protagonist> characters;
  if (!environment_.assets) return characters;
  OrderedSet keys;
  try {
    for (auto& key : environment_.assets->listKeys()) {
      if (key.starts_with(kStockCharacterPrefix) && key.ends_with(".json"))
        keys.insert(std::move(key));
    }
  } catch (const std::exception&) {
    return characters;
  }
  for (const auto& key : keys) {
    try {
      Protagonist character = Protagonist::fromDocument(environment_.assets->loadText(key));
      const std::string& portrait = character.portraitAsset;
      if (!portrait.empty() && !startsWithAny(portrait, {"assets/", "/", "http"})) {
        const std::string folder = key.substr(0, key.rfind('/'));
        character = character.copyWith({.portraitAsset = folder + "/" + portrait});
      }
      characters.push_back(std::move(character));
    } catch (const std::exception&) {
      // A stock character that cannot be read is left out.
    }
  }
  return characters;
}

std::optional<Protagonist> CharacterStorageService::loadCampaignDefaultCharacter(
    const CampaignManifest& campaign) const {
  std::string file = campaign.defaultCharacter.value_or("");
  if (file.empty()) file = kDefaultHeroFile;
  try {
    std::string text;
    std::string base;
    if (!campaign.isBundled) {
      base = backslashesToSlashes(campaign.path);
      // A hero file named by the manifest must lie inside the campaign folder;
      // one that would leave it counts as missing.
      const std::string named = base + "/" + file;
      const std::string fallback = base + "/" + std::string(kDefaultHeroFile);
      if (!escapesFolder(file) && isFileNamed(named)) {
        text = readWholeFile(pathFromUtf8(named));
      } else if (isFileNamed(fallback)) {
        text = readWholeFile(pathFromUtf8(fallback));
      } else {
        return std::nullopt;
      }
    } else {
      if (!environment_.assets) throw AssetNotFound("no asset bundle");
      base = collapseSlashes(campaign.path);
      text = environment_.assets->loadText(collapseSlashes(campaign.path + "/" + file));
    }
    Protagonist hero = Protagonist::fromDocument(text);
    std::string portrait =
        hero.portraitAsset.empty() ? std::string(kDefaultHeroPortrait) : hero.portraitAsset;
    if (!startsWithAny(portrait, {"assets/", "http://", "https://", "/"}) &&
        !hasDriveColon(portrait)) {
      portrait = base + "/" + portrait;
    }
    return hero.copyWith({.portraitAsset = std::move(portrait)});
  } catch (const std::exception& failure) {
    environment_.debug("[CharacterStorage] Error loading default hero for " + campaign.id + ": " +
                       failure.what());
    return std::nullopt;
  }
}

std::vector<Protagonist> CharacterStorageService::loadDefaultHeroes(
    const std::vector<CampaignManifest>& campaigns, bool shipped) const {
  std::vector<Protagonist> heroes;
  for (const auto& campaign : campaigns) {
    if (campaign.isBundled != shipped) continue;
    if (auto hero = loadCampaignDefaultCharacter(campaign)) heroes.push_back(std::move(*hero));
  }
  return heroes;
}

std::vector<Protagonist> CharacterStorageService::loadAllCharacters() const {
  const auto campaigns = CampaignStorageService(environment_).loadAllInstalledCampaigns();
  OrderedMap<Protagonist> roster;
  // Later sources replace earlier ones in place: a saved character wins over a
  // campaign's hero, which wins over a stock character.
  auto merge = [&roster](std::vector<Protagonist> characters) {
    for (auto& character : characters) {
      std::string key = rosterKey(character.name);
      roster.insertOrAssign(std::move(key), std::move(character));
    }
  };
  merge(loadBundledStockCharacters());
  merge(loadDefaultHeroes(campaigns, true));
  merge(loadDefaultHeroes(campaigns, false));
  merge(loadSavedUserCharacters());
  std::vector<Protagonist> characters;
  characters.reserve(roster.size());
  for (auto& entry : roster) characters.push_back(std::move(entry.second));
  return characters;
}

void CharacterStorageService::saveLastSession(std::string_view characterName,
                                              std::string_view campaignId) const {
  const auto file = sessionFile();
  if (!file) return;
  awaitPendingSaves();
  json::object session;
  session["last_character"] = characterName;
  session["last_campaign_id"] = campaignId;
  const std::string text = json::serialize(session);
  try {
    // Every turn remembers the same session: a file that already holds these
    // bytes is left alone, which spares each turn a second durable write.
    std::error_code error;
    if (std::filesystem::is_regular_file(*file, error) &&
        std::filesystem::file_size(*file, error) == text.size() && !error &&
        readWholeFile(*file) == text) {
      return;
    }
    writeFileAtomically(*file, text, {.durable = environment_.durableWrites});
  } catch (const std::exception&) {
    // The session is only a convenience for the next start.
  }
}

std::optional<LastSession> CharacterStorageService::getLastSession() const {
  awaitPendingSaves();
  const auto file = sessionFile();
  if (!file || !isFile(*file)) return std::nullopt;
  try {
    const json::object session = parseJsonObject(readWholeFile(*file));
    const json::value* character = member(session, "last_character");
    const json::value* campaign = member(session, "last_campaign_id");
    if (!character || !character->is_string() || !campaign || !campaign->is_string()) {
      return std::nullopt;
    }
    return LastSession{std::string(character->get_string()), std::string(campaign->get_string())};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tavrune
