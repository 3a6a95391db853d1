// The campaign server's operations of CampaignStorageService: they install
// into the campaigns folder that the service defines.

#include "services/campaign_storage_service.h"

#include <utility>

namespace tavrune {

// Needs no campaigns folder, as it only returns rows; the environment goes along instead.
std::vector<json::object> CampaignStorageService::fetchRemoteCatalog(
    const ApiConfig& config, std::chrono::milliseconds timeout, std::stop_token stop) const {
  return campaign_server::fetchRemoteCatalog(environment_, config, timeout, std::move(stop));
}

// The campaigns folder is passed as a callback, not as a path: userCampaignsDir() creates the
// folder when it is called, so it runs when the installation asks for it. The lambda captures
// this, so the service must outlive any use of it.
void CampaignStorageService::downloadAndInstallCampaign(
    const ApiConfig& config, std::string_view folderName, std::string_view url,
    const HttpProgress& onProgress, const std::optional<std::string>& sha256,
    std::stop_token stop) const {
  campaign_server::downloadAndInstallCampaign(
      config, [this] { return userCampaignsDir(); }, folderName, url, onProgress, sha256,
      std::move(stop));
}

// Takes the same folder callback as the download, plus the environment, and hands the bool back
// unchanged.
bool CampaignStorageService::reinstallCampaign(const ApiConfig& config, std::string_view slug,
                                               const std::optional<std::string>& downloadUrl,
                                               const HttpProgress& onProgress,
                                               const std::optional<std::string>& sha256,
                                               std::stop_token stop) const {
  return campaign_server::reinstallCampaign(
      environment_, config, [this] { return userCampaignsDir(); }, slug, downloadUrl, onProgress,
      sha256, std::move(stop));
}

}  // namespace tavrune
