#pragma once

// Campaign manifests ("campaign.json"), their chapters and item catalogue,
// and the registry of campaigns shipped with the program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "models/character.h"
#include "models/json_helpers.h"
#include "models/ordered_map.h"

namespace tavrune {

inline constexpr std::string_view kDefaultCampaignVersion = "20260905.1200";

// One chapter entry of a manifest.
struct ChapterManifest {
  std::string id;
  std::int64_t number = 1;
  std::string title;
  std::string path;  // the chapter's folder, relative to the campaign folder

  static ChapterManifest fromJson(const json::object& object);
  json::object toJson() const;
  friend bool operator==(const ChapterManifest&, const ChapterManifest&) = default;
};

// One entry of a campaign's item catalogue.
struct CampaignItem {
  std::string name;
  std::string category = "quest";
  double weight = 1.0;
  std::int64_t value = 0;
  std::string description;
  std::string asset;

  static CampaignItem fromJson(const json::object& object);
  json::object toJson() const;
  friend bool operator==(const CampaignItem&, const CampaignItem&) = default;
};

struct CampaignManifest {
  std::string id;
  std::string title = "Untitled";
  std::string author = "Anonymous";
  std::string description;
  std::string version{kDefaultCampaignVersion};
  std::optional<std::string> overview;
  std::string coverAsset = "cover.jpg";
  std::optional<std::string> defaultCharacter;
  std::string currencySymbol{kDefaultCurrencySymbol};
  std::int64_t startingWealth = 0;
  std::vector<json::object> startingInventory;
  std::string
      path;  // asset-key prefix (shipped) or absolute folder (downloaded), set by the loader
  bool isBundled = false;
  // Where a shipped campaign's files are on this machine: its folder inside
  // the asset bundle, set by the loader (path, an asset key, names no place on
  // the file system by itself). Empty for a downloaded campaign.
  std::filesystem::path bundleFolder;
  std::vector<ChapterManifest> chapters;
  OrderedMap<CampaignItem> items;

  static CampaignManifest fromJson(const json::object& object, std::string path, bool isBundled);
  json::object toJson() const;

  // Chapters whose story file exists: in the campaign's folder for a
  // downloaded campaign, in its bundle folder for a shipped one; only the
  // first chapter when none does (or the test fails, or a shipped campaign's
  // bundle folder is not known), nothing without chapters. The answer never
  // depends on the working folder.
  std::vector<ChapterManifest> installedChapters() const;
  // Reference of the cover picture.
  std::string resolvedCoverPath() const;
};

// The registry of shipped campaigns ("assets/registry.json").
struct CampaignRegistry {
  std::vector<std::string> installedCampaignPaths;

  static CampaignRegistry fromJson(const json::object& object);
};

// Campaign key: the id in lower case with surrounding blanks removed.
std::string campaignKey(std::string_view id);

}  // namespace tavrune
