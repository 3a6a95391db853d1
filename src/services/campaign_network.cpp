#include "services/campaign_network.h"

#include <span>

#include "services/package_installer.h"

namespace tavrune::campaign_server {

std::vector<json::object> parseCatalogReply(std::string_view body) {
  boost::system::error_code error;
  json::value document = json::parse(body, error);
  if (error) throw std::runtime_error("The catalogue is not valid JSON: " + error.message());
  if (!document.is_array()) return {};
  std::vector<json::object> catalog;
  for (auto& element : document.as_array()) {
    if (element.is_object()) catalog.push_back(std::move(element.as_object()));
  }
  return catalog;
}

std::vector<json::object> fetchRemoteCatalog(const Environment& environment,
                                             const ApiConfig& config,
                                             std::chrono::milliseconds timeout) {
  const std::string baseUrl = config.baseUrl();
  try {
    HttpRequestOptions options;
    options.timeout = timeout;
    options.maxBodyBytes = kMaxCatalogBytes;
    const HttpResponse response = HttpClient().get(baseUrl + "/api/campaigns", options);
    if (response.status != 200) return {};

    return parseCatalogReply(std::string_view(reinterpret_cast<const char*>(response.body.data()),
                                              response.body.size()));
  } catch (const std::exception& error) {
    environment.debug("Failed to fetch remote catalog from " + baseUrl + ": " + error.what());
  }
  return {};
}

void downloadAndInstallCampaign(const ApiConfig& config, const CampaignsDirProvider& campaignsDir,
                                std::string_view folderName, std::string_view url,
                                const HttpProgress& onProgress) {
  checkFolderName(folderName);
  const std::string resolved = config.resolveAssetUrl(url);

  HttpRequestOptions options;
  options.maxBodyBytes = kMaxPackageDownloadBytes;
  options.onProgress = onProgress;
  HttpResponse response;
  try {
    response = HttpClient().get(resolved, options);
  } catch (const HttpError& error) {
    if (error.kind() == HttpError::Kind::Cancelled) throw InstallCancelled();
    throw;
  }
  if (response.status != 200) {
    throw CampaignInstallError("Failed to download campaign package from " + resolved +
                               " (Status " + std::to_string(response.status) + ")");
  }

  const auto entries = decodePackage(std::span<const std::uint8_t>(response.body));
  // The last moment to stop: nothing has been written yet. The whole package
  // has arrived, so the total is known now even when the server sent none.
  if (onProgress && !onProgress(response.body.size(), response.body.size())) {
    throw InstallCancelled();
  }

  const auto campaignsFolder = campaignsDir ? campaignsDir() : std::nullopt;
  if (!campaignsFolder) {
    throw CampaignInstallError("Local document storage unavailable on this platform.");
  }
  writePackage(entries, *campaignsFolder / std::filesystem::path(std::string(folderName)));
}

std::string defaultDownloadPath(std::string_view slug) {
  return "/api/campaigns/" + percentEncodePathSegment(slug) + "/chapters/1/download";
}

bool reinstallCampaign(const Environment& environment, const ApiConfig& config,
                       const CampaignsDirProvider& campaignsDir, std::string_view slug,
                       const std::optional<std::string>& downloadUrl,
                       const HttpProgress& onProgress) {
  try {
    const std::string address = downloadUrl ? *downloadUrl : defaultDownloadPath(slug);
    downloadAndInstallCampaign(config, campaignsDir, slug, address, onProgress);
    return true;
  } catch (const std::exception& error) {
    environment.debug("[CampaignStorageService] Failed to reinstall campaign " + std::string(slug) +
                      ": " + error.what());
  } catch (...) {
    environment.debug("[CampaignStorageService] Failed to reinstall campaign " + std::string(slug) +
                      ": unknown error");
  }
  return false;
}

}  // namespace tavrune::campaign_server
