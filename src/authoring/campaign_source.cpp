/*
 * Turns what the caller typed into a campaign and a hero, and tests whether a path stays within a
 * folder. A directory on disk is tried before the installed campaigns, so a folder wins over an
 * installed id spelled the same. A failed search ends in CampaignSourceError, while the folder
 * test just answers false.
 */
#include "authoring/campaign_source.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"
#include "services/atomic_file.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/name_keys.h"

namespace tavrune {

CampaignManifest loadAuthoringCampaign(const Environment& environment, std::string_view pathOrId) {
  std::filesystem::path folder = platform::pathFromUtf8(pathOrId);
  // The error_code overloads make a plain id, which names no file, test false here instead of
  // throwing.
  std::error_code error;
  if (folder.filename() == "campaign.json" && std::filesystem::is_regular_file(folder, error)) {
    folder = folder.parent_path();
  }
  if (std::filesystem::is_directory(folder, error)) {
    const auto manifestFile = folder / "campaign.json";
    if (!std::filesystem::is_regular_file(manifestFile, error)) {
      throw CampaignSourceError("the folder " + platform::utf8FromPath(folder) + " holds no campaign.json");
    }
    try {
      // Normalising "/c/saga/." leaves "/c/saga/", so one trailing slash is cut below; the size
      // test keeps a bare "/" from becoming empty.
      const std::string path =
          platform::utf8FromPath(std::filesystem::absolute(folder).lexically_normal());
      return CampaignManifest::fromJson(parseJsonObject(readWholeFile(manifestFile)),
                                        path.ends_with('/') && path.size() > 1
                                            ? path.substr(0, path.size() - 1)
                                            : path,
                                        false);
    } catch (const std::exception& failure) {
      throw CampaignSourceError("cannot read " + platform::utf8FromPath(manifestFile) + ": " + failure.what());
    }
  }
  const auto installed = CampaignStorageService(environment).loadAllInstalledCampaigns();
  // Exact ids get a full pass first, so a campaign that only shares the key cannot hide the exact
  // match.
  for (const auto& campaign : installed) {
    if (campaign.id == pathOrId) return campaign;
  }
  for (const auto& campaign : installed) {
    if (campaignKey(campaign.id) == campaignKey(pathOrId)) return campaign;
  }
  throw CampaignSourceError("'" + std::string(pathOrId) +
                            "' is neither a campaign folder nor the id of an installed campaign");
}

Protagonist authoringHero(const Environment& environment, const CampaignManifest& campaign,
                          const std::optional<std::string>& name) {
  const CharacterStorageService characters(environment);
  auto hero = characters.loadCampaignDefaultCharacter(campaign);
  if (!name) return hero ? *hero : Protagonist();
  // The campaign's default hero is compared first and so wins over a saved character with the same
  // key.
  if (hero && rosterKey(hero->name) == rosterKey(*name)) return *hero;
  for (auto& candidate : characters.loadAllCharacters()) {
    if (rosterKey(candidate.name) == rosterKey(*name)) return candidate;
  }
  throw CampaignSourceError("no character is named '" + *name + "'");
}

bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  // canonical needs an existing path, so a file not yet created yields false.
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return false;
  const std::filesystem::path base = std::filesystem::canonical(folder, error);
  if (error) return false;
  auto pathIt = resolved.begin();
  // Comparing whole components rejects "/c/saga2/x" for "/c/saga", which a string prefix test
  // would accept; the folder itself counts as inside.
  for (auto baseIt = base.begin(); baseIt != base.end(); ++baseIt, ++pathIt) {
    if (pathIt == resolved.end() || *pathIt != *baseIt) return false;
  }
  return true;
}

}  // namespace tavrune
