/*
 * Reads campaign, chapter, item and registry records from JSON, filling in defaults for absent
 * entries, and writes campaigns, chapters and items back. The manifest reader calls the chapter
 * and item readers for its nested entries. Separately, a loaded manifest can check on disk which
 * chapters have their story file, and the cover path falls back on that answer.
 */
#include "models/campaign.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"
#include "text/unicode_case.h"

namespace tavrune {

namespace {

// Pads to two digits: 3 gives "chapter_03", 12 gives "chapter_12" and 100 stays "chapter_100".
std::string paddedChapterId(std::int64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return "chapter_" + digits;
}

}  // namespace

// Ids that differ only in letter case or in surrounding blanks get the same key.
std::string campaignKey(std::string_view id) {
  return toLowerUnicode(trimBlanks(id));
}

ChapterManifest ChapterManifest::fromJson(const json::object& object) {
  ChapterManifest chapter;
  chapter.number = readTruncatedNumber(object, "number", 1);
  const std::optional<std::string> id = readOptionalStrictText(object, "id");
  // An id that is present but empty is kept as the id, yet never used as the path. For chapter 3
  // with id "" and no path, the id stays empty and the path becomes "chapter_03"; with id "intro"
  // the path becomes "intro".
  const std::string fallbackId = id && !id->empty() ? *id : paddedChapterId(chapter.number);
  chapter.id = id ? *id : fallbackId;
  chapter.title = readStrictText(object, "title", "Chapter " + std::to_string(chapter.number));
  chapter.path = readStrictText(object, "path", fallbackId);
  // A chapter may carry its own version; it must be a text but is not kept.
  readStrictText(object, "version", kDefaultCampaignVersion);
  return chapter;
}

json::object ChapterManifest::toJson() const {
  return {{"id", id}, {"number", number}, {"title", title}, {"path", path}};
}

CampaignItem CampaignItem::fromJson(const json::object& object) {
  CampaignItem item;
  item.name = readStrictText(object, "name", "");
  item.category = readStrictText(object, "category", "quest");
  item.weight = readStrictNumber(object, "weight", 1.0);
  item.value = readTruncatedNumber(object, "value", 0);
  item.description = readStrictText(object, "description", "");
  item.asset = readStrictText(object, "asset", "");
  return item;
}

json::object CampaignItem::toJson() const {
  json::object out;
  out["name"] = name;
  out["category"] = category;
  out["weight"] = weight;
  out["value"] = value;
  out["description"] = description;
  out["asset"] = asset;
  return out;
}

// The path and the bundled mark come from the caller, not from the JSON. A JsonTypeError from a
// field leaves this function, so no half-read manifest is returned.
CampaignManifest CampaignManifest::fromJson(const json::object& object, std::string path,
                                            bool isBundled) {
  CampaignManifest manifest;
  if (const json::object* items = readOptionalObject(object, "items")) {
    for (const auto& entry : *items) {
      // An item that is not an object is skipped, whereas a chapter that is not an object makes
      // the whole read fail.
      if (!entry.value().is_object()) continue;
      try {
        manifest.items.insertOrAssign(std::string(entry.key()),
                                      CampaignItem::fromJson(entry.value().get_object()));
      } catch (const JsonTypeError& error) {
        // Rethrown with the item's key in front, since the inner message alone does not tell which
        // item was at fault.
        throw JsonTypeError("item \"" + std::string(entry.key()) + "\": " + error.what());
      }
    }
  }
  manifest.id = readStrictText(object, "id", "");
  manifest.title = readStrictText(object, "title", "Untitled");
  manifest.author = readStrictText(object, "author", "Anonymous");
  manifest.version = readStrictText(object, "version", kDefaultCampaignVersion);
  manifest.coverAsset = readStrictText(object, "cover_asset", "cover.jpg");
  manifest.currencySymbol = readStrictText(object, "currency_symbol", kDefaultCurrencySymbol);
  manifest.overview = readOptionalStrictText(object, "overview");
  manifest.defaultCharacter = readOptionalStrictText(object, "default_character");
  // Presence decides, not content: an empty description stays empty, and only an absent one takes
  // the overview, which therefore has to be read before this point.
  if (member(object, "description") != nullptr) {
    manifest.description = readStrictText(object, "description", "");
  } else {
    manifest.description = manifest.overview.value_or("");
  }
  // The "wealth" entry is consulted only when "starting_wealth" is absent, so a present 0 wins
  // over it.
  if (member(object, "starting_wealth") != nullptr) {
    manifest.startingWealth = readStrictInteger(object, "starting_wealth", 0);
  } else {
    manifest.startingWealth = readStrictInteger(object, "wealth", 0);
  }
  if (const json::array* inventory = readOptionalList(object, "starting_inventory")) {
    manifest.startingInventory.reserve(inventory->size());
    for (const auto& entry : *inventory) {
      if (entry.is_object()) {
        manifest.startingInventory.push_back(entry.get_object());
      } else {
        // A bare entry becomes an object with quantity 1: "torch" turns into id "torch", qty 1.
        // Object entries are copied as they stand.
        manifest.startingInventory.push_back(json::object{
            {"id", entry.is_string() ? std::string(entry.get_string()) : textForm(entry)},
            {"qty", 1}});
      }
    }
  }
  if (const json::array* chapters = readOptionalList(object, "chapters")) {
    manifest.chapters.reserve(chapters->size());
    for (const auto& entry : *chapters) {
      if (!entry.is_object()) throwTypeError("chapters[]", "an object", entry);
      manifest.chapters.push_back(ChapterManifest::fromJson(entry.get_object()));
    }
  }
  manifest.path = std::move(path);
  manifest.isBundled = isBundled;
  return manifest;
}

// Items, version, currency symbol, starting wealth and starting inventory are not written, so
// reading the result back gives their defaults. The description is always written, even when it
// was taken from the overview.
json::object CampaignManifest::toJson() const {
  json::object out;
  out["id"] = id;
  out["title"] = title;
  out["author"] = author;
  out["description"] = description;
  if (overview) out["overview"] = *overview;
  out["cover_asset"] = coverAsset;
  out["default_character"] =
      defaultCharacter ? json::value(*defaultCharacter) : json::value(nullptr);
  out["path"] = path;
  json::array chapterList;
  chapterList.reserve(chapters.size());
  for (const auto& chapter : chapters) chapterList.emplace_back(chapter.toJson());
  out["chapters"] = std::move(chapterList);
  return out;
}

// The result is empty only when the manifest lists no chapters; every other path returns at least
// one, and resolvedCoverPath relies on that. Chapters keep their manifest order. Each call
// examines the disk again, so the answer can change between calls.
std::vector<ChapterManifest> CampaignManifest::installedChapters() const {
  if (chapters.empty()) return {};
  // A shipped campaign's path is an asset key: tested as a file path it would
  // be looked up under the working folder, and the answer would change with
  // the folder the program was started from.
  if (isBundled && bundleFolder.empty()) return {chapters.front()};
  const std::string folder = isBundled ? platform::utf8FromPath(bundleFolder) : path;
  // A campaign folder that cannot be examined at all keeps the first chapter.
  std::error_code error;
  // A folder that is not there is no error here: its chapters are missing.
  if (!std::filesystem::exists(platform::pathFromUtf8(folder), error) && error) {
    return {chapters.front()};
  }
  // Only a story file that is not there drops its chapter (a missing folder or
  // file, or a path through a file). A chapter whose file cannot be examined
  // (no permission) stays listed: the failure does not hide the other chapters.
  std::vector<ChapterManifest> kept;
  for (const auto& chapter : chapters) {
    const auto status = std::filesystem::status(
        platform::pathFromUtf8(folder + "/" + chapter.path + "/story.json"), error);
    // Absence can show up as an error code or as a status without an error, so both are tested.
    // Something other than a regular file under the name story.json, such as a folder, also counts
    // as missing.
    const bool missing = error == std::errc::no_such_file_or_directory ||
                         error == std::errc::not_a_directory ||
                         (!error && !std::filesystem::is_regular_file(status));
    if (!missing) kept.push_back(chapter);
  }
  if (!kept.empty()) return kept;
  return {chapters.front()};
}

// A cover asset starting with "assets/" is returned unchanged; any other is taken relative to the
// campaign's path. The chapter covers below are reached only with an empty cover asset, which
// fromJson yields only for an entry written as empty, since an absent one becomes "cover.jpg".
std::string CampaignManifest::resolvedCoverPath() const {
  if (!coverAsset.empty()) {
    if (coverAsset.starts_with("assets/")) return coverAsset;
    return path + "/" + coverAsset;
  }
  if (!chapters.empty()) {
    const auto installed = installedChapters();
    // Takes the last installed chapter in manifest order. back() needs a non-empty list, which
    // installedChapters gives whenever chapters is not empty.
    return path + "/" + installed.back().path + "/cover.jpg";
  }
  return path + "/cover.jpg";
}

CampaignRegistry CampaignRegistry::fromJson(const json::object& object) {
  CampaignRegistry registry;
  if (const json::array* paths = readOptionalList(object, "installed_campaign_paths")) {
    registry.installedCampaignPaths.reserve(paths->size());
    for (const auto& entry : *paths) {
      // Entries that are not strings are kept in their text form rather than rejected. Order and
      // repeats stay as listed.
      registry.installedCampaignPaths.push_back(entry.is_string() ? std::string(entry.get_string())
                                                                  : textForm(entry));
    }
  }
  return registry;
}

}  // namespace tavrune
