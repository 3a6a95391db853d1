#pragma once

// Where campaigns live and which are installed: the campaigns shipped in the
// asset bundle (listed by "assets/registry.json") and those downloaded into
// {documents}/Tavrune/campaigns, one sub-folder each. Holds nothing beyond its
// Environment; every call looks at the bundle and the file system afresh.

#include <filesystem>
#include <optional>
#include <vector>

#include "models/campaign.h"
#include "services/campaign_network.h"
#include "services/environment.h"

namespace tavrune {

class CampaignStorageService {
 public:
  explicit CampaignStorageService(const Environment& environment);

  // Downloaded campaigns in folder-listing order, then the shipped campaigns in
  // registry order, leaving out a shipped campaign whose campaign key a
  // downloaded one has. Never throws: each failure is logged and the campaign
  // (or the whole source) is left out.
  std::vector<CampaignManifest> loadAllInstalledCampaigns() const;

  // Removes a downloaded campaign's folder with everything in it. True when the
  // campaign is gone (a folder already gone counts), false for a shipped
  // campaign, a folder outside the campaigns folder, or a failure (logged).
  bool deleteCampaign(const CampaignManifest& manifest) const;

  // The campaign server's operations (services/campaign_network.h), installing
  // into the campaigns folder; config names the server in use.
  std::vector<json::object> fetchRemoteCatalog(
      const ApiConfig& config,
      std::chrono::milliseconds timeout = campaign_server::kCatalogTimeout,
      std::stop_token stop = {}) const;
  void downloadAndInstallCampaign(const ApiConfig& config, std::string_view folderName,
                                  std::string_view url, const HttpProgress& onProgress = {},
                                  const std::optional<std::string>& sha256 = std::nullopt,
                                  std::stop_token stop = {}) const;
  bool reinstallCampaign(const ApiConfig& config, std::string_view slug,
                         const std::optional<std::string>& downloadUrl,
                         const HttpProgress& onProgress = {},
                         const std::optional<std::string>& sha256 = std::nullopt,
                         std::stop_token stop = {}) const;

 private:
  // {documents}/Tavrune/campaigns, created with its missing parents; none when
  // there is no documents folder or the folder cannot be created.
  std::optional<std::filesystem::path> userCampaignsDir() const;

  std::vector<CampaignManifest> loadDownloadedCampaigns() const;
  std::vector<CampaignManifest> loadShippedCampaigns() const;

  Environment environment_;
};

}  // namespace tavrune
