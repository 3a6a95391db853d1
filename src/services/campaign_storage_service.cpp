/*
 * Lists the campaigns from two sources, the downloads folder and the asset bundle, and removes
 * downloaded ones. Both loaders contain their own failures, so the merged list is built from
 * whatever could be read. The merge puts downloaded campaigns first, because their keys decide
 * which shipped ones are left out. Deletion does not trust the path in a manifest: it compares it
 * with the campaigns folder first, with both in the same normal form.
 */
#include "services/campaign_storage_service.h"

#include <exception>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/platform.h"
#include "services/atomic_file.h"

namespace tavrune {
namespace {

constexpr std::string_view kRegistryKey = "assets/registry.json";

// The folder's absolute, lexically normal form without a trailing separator.
std::filesystem::path normalFolder(const std::filesystem::path& folder) {
  // lexically_normal() keeps a trailing separator, and then filename() is empty and parent_path()
  // is the folder itself: "/d/campaigns/x/" would give "/d/campaigns/x" as its parent. Dropping
  // the separator lets deleteCampaign compare parents. A root such as "/" stays as it is.
  auto normal = std::filesystem::absolute(folder).lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

}  // namespace

CampaignStorageService::CampaignStorageService(const Environment& environment)
    : environment_(environment) {}

std::optional<std::filesystem::path> CampaignStorageService::userCampaignsDir() const {
  if (environment_.documentsDir.empty()) return std::nullopt;
  auto folder = environment_.documentsDir / "Tavrune" / "campaigns";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The result of create_directories is not used, since it is false for a folder that already
  // exists too; the folder is looked at instead.
  if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

std::vector<CampaignManifest> CampaignStorageService::loadDownloadedCampaigns() const {
  std::vector<CampaignManifest> campaigns;
  try {
    const auto folder = userCampaignsDir();
    if (!folder || !std::filesystem::exists(*folder)) return campaigns;
    for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
      if (!entry.is_directory()) continue;
      // Made outside the inner try because its handler names the folder in the log line.
      const std::string folderPath = platform::utf8FromPath(entry.path());
      // One try per folder: a bad manifest costs that campaign alone, while a failure of the
      // iteration itself ends the listing with the campaigns read so far.
      try {
        const auto manifestFile = entry.path() / "campaign.json";
        if (!std::filesystem::exists(manifestFile)) continue;
        campaigns.push_back(CampaignManifest::fromJson(parseJsonObject(readWholeFile(manifestFile)),
                                                       folderPath, false));
      } catch (const std::exception& failure) {
        environment_.debug("[CampaignStorage] Failed loading user campaign from " + folderPath +
                           ": " + failure.what());
      }
    }
  } catch (const std::exception& failure) {
    environment_.debug(std::string("[CampaignStorage] Failed reading downloaded campaigns: ") +
                       failure.what());
  }
  return campaigns;
}

std::vector<CampaignManifest> CampaignStorageService::loadShippedCampaigns() const {
  std::vector<CampaignManifest> campaigns;
  CampaignRegistry registry;
  try {
    // A missing bundle takes the same logged way out as an unreadable registry, so the loop below
    // can use assets without another check.
    if (!environment_.assets) throw AssetNotFound("no asset bundle");
    registry =
        CampaignRegistry::fromJson(parseJsonObject(environment_.assets->loadText(kRegistryKey)));
  } catch (const std::exception& failure) {
    environment_.debug(std::string("[CampaignStorage] Failed loading assets/registry.json: ") +
                       failure.what());
    return campaigns;
  }
  for (const auto& path : registry.installedCampaignPaths) {
    try {
      CampaignManifest manifest = CampaignManifest::fromJson(
          parseJsonObject(environment_.assets->loadText(path + "/campaign.json")), path, true);
      // Its chapters are looked for where the bundle keeps them, whatever the
      // working folder is.
      manifest.bundleFolder = environment_.assets->filePath(path);
      campaigns.push_back(std::move(manifest));
    } catch (const std::exception& failure) {
      environment_.debug("[CampaignStorage] Failed parsing bundled campaign at " + path + ": " +
                         failure.what());
    }
  }
  return campaigns;
}

std::vector<CampaignManifest> CampaignStorageService::loadAllInstalledCampaigns() const {
  std::vector<CampaignManifest> campaigns = loadDownloadedCampaigns();
  // Holds downloaded keys only. With downloaded A and B and shipped B and C, the result is A, B,
  // C; two shipped campaigns sharing a key would both stay.
  std::unordered_set<std::string> downloadedKeys;
  for (const auto& campaign : campaigns) downloadedKeys.insert(campaignKey(campaign.id));
  // A downloaded campaign overrides the shipped one with the same key: that is
  // how a newer version from the server replaces a shipped campaign.
  for (auto& campaign : loadShippedCampaigns()) {
    if (!downloadedKeys.contains(campaignKey(campaign.id)))
      campaigns.push_back(std::move(campaign));
  }
  return campaigns;
}

bool CampaignStorageService::deleteCampaign(const CampaignManifest& manifest) const {
  if (manifest.isBundled) {
    environment_.debug("[CampaignStorage] Cannot delete bundled campaign: " + manifest.id);
    return false;
  }
  try {
    // Only a direct sub-folder of the campaigns folder is ever removed, so a
    // manifest whose path was set by anything other than the listing cannot
    // make this delete a folder elsewhere.
    if (environment_.documentsDir.empty()) {
      throw std::runtime_error("no documents folder");
    }
    // Built from documentsDir rather than userCampaignsDir(), which would create the folder just
    // to delete from it.
    const auto campaignsFolder = normalFolder(environment_.documentsDir / "Tavrune" / "campaigns");
    const auto folder = normalFolder(platform::pathFromUtf8(manifest.path));
    const auto name = folder.filename();
    // The ".." segments are already resolved here: "campaigns/../other" has become "other" beside
    // the campaigns folder and fails the parent test, as does the nested "campaigns/a/b", whose
    // parent is "campaigns/a".
    if (manifest.path.empty() || folder.parent_path() != campaignsFolder || name.empty() ||
        name == "." || name == "..") {
      throw std::runtime_error("\"" + manifest.path + "\" is not a folder in the campaigns folder");
    }
    // symlink_status does not follow links, so a link whose target is gone still counts as present
    // and is removed; remove_all likewise deletes a link itself, not what it points to.
    if (std::filesystem::exists(std::filesystem::symlink_status(folder))) {
      std::filesystem::remove_all(folder);
    }
    environment_.debug("[CampaignStorage] Successfully uninstalled campaign: " +
                       std::string(trimBlanks(manifest.id)));
    return true;
  } catch (const std::exception& failure) {
    environment_.debug("[CampaignStorage] Failed to uninstall campaign " + manifest.id + ": " +
                       failure.what());
    return false;
  }
}

}  // namespace tavrune
