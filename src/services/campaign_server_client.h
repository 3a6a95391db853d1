#pragma once

// The campaign server's operations as one small interface: the catalogue, an
// installation from a row and the re-installation of an installed campaign.
// The window reaches them through this interface only, so that the code
// behind it (HTTP, TLS, package decoding, with their system libraries) can
// live in a module that the window loads when the store is first used.
//
// Only standard types, Boost.JSON values and the project's value types cross
// it, and every failure arrives as std::runtime_error (its what() is the
// text shown to the user), never as a type of the implementation's own: an
// exception thrown inside a separately loaded module is caught by its base
// class. Changing this header, or a header whose types cross it, changes the
// module's build stamp, so that a module built before the change is refused.

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "models/json_helpers.h"
#include "services/api_config.h"
#include "services/environment.h"
#include "services/http_client.h"

namespace tavrune {

// How an installation ended when it did not fail.
enum class InstallOutcome {
  Installed,
  // Stopped on request (progress callback or stop token); nothing was written.
  Cancelled,
};

class CampaignServerClient {
 public:
  virtual ~CampaignServerClient() = default;

  // As CampaignStorageService::fetchRemoteCatalog: never throws for a server
  // that fails or answers badly (that is an empty list and a log line).
  virtual std::vector<json::object> fetchRemoteCatalog(const Environment& environment,
                                                       const ApiConfig& config,
                                                       std::chrono::milliseconds timeout,
                                                       std::stop_token stop) const = 0;

  // As CampaignStorageService::downloadAndInstallCampaign, with a cancelled
  // installation given as InstallOutcome::Cancelled; every other failure
  // throws std::runtime_error with the installation's message.
  virtual InstallOutcome downloadAndInstallCampaign(const Environment& environment,
                                                    const ApiConfig& config,
                                                    std::string_view folderName,
                                                    std::string_view url,
                                                    const HttpProgress& onProgress,
                                                    const std::optional<std::string>& sha256,
                                                    std::stop_token stop) const = 0;

  // As CampaignStorageService::reinstallCampaign: false (logged) on any failure.
  virtual bool reinstallCampaign(const Environment& environment, const ApiConfig& config,
                                 std::string_view slug,
                                 const std::optional<std::string>& downloadUrl,
                                 const HttpProgress& onProgress,
                                 const std::optional<std::string>& sha256,
                                 std::stop_token stop) const = 0;
};

}  // namespace tavrune
