/*
 * Forwards the campaign server interface to CampaignStorageService. Each operation builds a
 * temporary service over the environment passed to it, so the client keeps no state between calls.
 * An installation's exceptions are sorted on the way out into a return value or a plain
 * std::runtime_error.
 */
#include "services/campaign_server_client.h"

#include <stdexcept>
#include <utility>

#include "services/campaign_network.h"
#include "services/campaign_storage_service.h"
#include "services/linked_campaign_server_client.h"

namespace tavrune {

namespace {

// The operations of CampaignStorageService, each over the environment it is given.
class StorageCampaignServerClient final : public CampaignServerClient {
 public:
  std::vector<json::object> fetchRemoteCatalog(const Environment& environment,
                                               const ApiConfig& config,
                                               std::chrono::milliseconds timeout,
                                               std::stop_token stop) const override {
    // The temporary service lives until the end of this full expression, so the call has finished
    // before it is destroyed.
    return CampaignStorageService(environment).fetchRemoteCatalog(config, timeout, std::move(stop));
  }

  InstallOutcome downloadAndInstallCampaign(const Environment& environment,
                                            const ApiConfig& config, std::string_view folderName,
                                            std::string_view url, const HttpProgress& onProgress,
                                            const std::optional<std::string>& sha256,
                                            std::stop_token stop) const override {
    // The order of the handlers matters: they are tried from top to bottom, so the general one
    // placed first would also take any cancellation type derived from std::exception and report it
    // as a failure.
    try {
      CampaignStorageService(environment)
          .downloadAndInstallCampaign(config, folderName, url, onProgress, sha256,
                                      std::move(stop));
      return InstallOutcome::Installed;
    } catch (const InstallCancelled&) {
      return InstallOutcome::Cancelled;
    } catch (const std::exception& error) {
      // Passed on as the standard library's own type (see the header).
      throw std::runtime_error(error.what());
    }
  }

  bool reinstallCampaign(const Environment& environment, const ApiConfig& config,
                         std::string_view slug, const std::optional<std::string>& downloadUrl,
                         const HttpProgress& onProgress, const std::optional<std::string>& sha256,
                         std::stop_token stop) const override {
    // The bool has no separate value for a cancelled run, unlike InstallOutcome above.
    return CampaignStorageService(environment)
        .reinstallCampaign(config, slug, downloadUrl, onProgress, sha256, std::move(stop));
  }
};

}  // namespace

// The class has internal linkage, so other source files obtain it through this function; the
// caller owns the result.
std::unique_ptr<CampaignServerClient> makeLinkedCampaignServerClient() {
  return std::make_unique<StorageCampaignServerClient>();
}

}  // namespace tavrune
