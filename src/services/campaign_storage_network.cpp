// The campaign server's operations of CampaignStorageService: they install
// into the campaigns folder that the service defines.

#include "services/campaign_storage_service.h"

namespace tavrune {

std::vector<json::object> CampaignStorageService::fetchRemoteCatalog(
    const ApiConfig& config, std::chrono::milliseconds timeout) const {
  return campaign_server::fetchRemoteCatalog(environment_, config, timeout);
}

void CampaignStorageService::downloadAndInstallCampaign(
    const ApiConfig& config, std::string_view folderName, std::string_view url,
    const HttpProgress& onProgress, const std::optional<std::string>& sha256) const {
  campaign_server::downloadAndInstallCampaign(
      config, [this] { return userCampaignsDir(); }, folderName, url, onProgress, sha256);
}

bool CampaignStorageService::reinstallCampaign(const ApiConfig& config, std::string_view slug,
                                               const std::optional<std::string>& downloadUrl,
                                               const HttpProgress& onProgress,
                                               const std::optional<std::string>& sha256) const {
  return campaign_server::reinstallCampaign(
      environment_, config, [this] { return userCampaignsDir(); }, slug, downloadUrl, onProgress,
      sha256);
}

}  // namespace tavrune
