/*
 * Talks to the campaign server: it fetches the catalogue, and downloads, checks and unpacks
 * campaign packages. parseCatalogReply and downloadAndInstallCampaign report failure by throwing;
 * fetchRemoteCatalog and reinstallCampaign catch those exceptions and give an empty list or false
 * instead. An installation runs in a fixed order, from name check through download, digest and
 * decoding to writing, so a failure before the last step leaves the campaign's folder untouched.
 * Between calls the only thing kept here is the catalogue reply, through CatalogCache.
 */
#include "services/campaign_network.h"

#include <span>

#include "services/catalog_cache.h"
#include "services/package_installer.h"
#include "services/sha256.h"

namespace tavrune::campaign_server {

std::vector<json::object> parseCatalogReply(std::string_view body) {
  boost::system::error_code error;
  // The error-code form reports bad JSON without throwing, so the message can be worded here.
  json::value document = json::parse(body, error);
  if (error) throw std::runtime_error("The catalogue is not valid JSON: " + error.message());
  if (!document.is_array()) return {};
  std::vector<json::object> catalog;
  for (auto& element : document.as_array()) {
    // The document is local and dropped afterwards, so its objects can be moved out instead of
    // copied.
    if (element.is_object()) catalog.push_back(std::move(element.as_object()));
  }
  return catalog;
}

std::vector<json::object> fetchRemoteCatalog(const Environment& environment,
                                             const ApiConfig& config,
                                             std::chrono::milliseconds timeout,
                                             std::stop_token stop) {
  const std::string baseUrl = config.baseUrl();
  const std::string address = baseUrl + "/api/campaigns";
  try {
    const CatalogCache cache(environment, address);
    const std::optional<KeptCatalog> kept = cache.load();
    HttpRequestOptions options;
    options.timeout = timeout;
    options.maxBodyBytes = kMaxCatalogBytes;
    options.stop = stop;
    // Validators go out only when there is a kept copy to answer from. A 304 without one falls
    // through to the status test below and gives an empty list.
    if (kept) options.headers = kept->conditionalHeaders();
    const HttpResponse response = HttpClient().get(address, options);
    if (response.status == 304 && kept) {
      try {
        return parseCatalogReply(kept->body);
      } catch (const std::exception&) {
        // The next request fetches the whole catalogue again.
        cache.remove();
        // The outer handler logs this and the function ends with an empty list.
        throw;
      }
    }
    if (response.status != 200) return {};

    KeptCatalog reply;
    reply.body = response.bodyText();
    // Parsed before it is stored, so a body that is not JSON throws here and never replaces the
    // kept copy.
    auto catalog = parseCatalogReply(reply.body);
    reply.etag = response.header("etag").value_or("");
    reply.lastModified = response.header("last-modified").value_or("");
    cache.store(reply);
    return catalog;
  } catch (const HttpError& error) {
    // A request stopped on purpose is no failure to report.
    if (error.kind() != HttpError::Kind::Cancelled) {
      environment.debug("Failed to fetch remote catalog from " + baseUrl + ": " + error.what());
    }
  } catch (const std::exception& error) {
    environment.debug("Failed to fetch remote catalog from " + baseUrl + ": " + error.what());
  }
  return {};
}

void downloadAndInstallCampaign(const ApiConfig& config, const CampaignsDirProvider& campaignsDir,
                                std::string_view folderName, std::string_view url,
                                const HttpProgress& onProgress,
                                const std::optional<std::string>& sha256, std::stop_token stop) {
  // Checked first, so a bad name fails before anything is downloaded.
  checkFolderName(folderName);
  const std::string resolved = config.resolveAssetUrl(url);

  HttpRequestOptions options;
  options.maxBodyBytes = kMaxPackageDownloadBytes;
  options.onProgress = onProgress;
  options.stop = stop;
  HttpResponse response;
  try {
    response = HttpClient().get(resolved, options);
  } catch (const HttpError& error) {
    // Callers see the same InstallCancelled whether the stop came during the transfer or after
    // decoding.
    if (error.kind() == HttpError::Kind::Cancelled) throw InstallCancelled();
    throw;
  }
  if (response.status != 200) {
    throw CampaignInstallError("Failed to download campaign package from " + resolved +
                               " (Status " + std::to_string(response.status) + ")");
  }

  if (sha256) {
    const std::string actual = sha256Hex(std::span<const std::uint8_t>(response.body));
    // Only the catalogue's digest is lowered, so this relies on sha256Hex giving lower-case
    // digits.
    if (toLowerAscii(*sha256) != actual) {
      // This only picks the wording; a malformed digest has already failed the comparison.
      const std::string expected = isSha256Hex(*sha256)
                                       ? "the catalogue names " + toLowerAscii(*sha256)
                                       : "the catalogue's \"sha256\" is not a SHA-256 digest";
      throw CampaignInstallError(std::string(kPackageMismatchMessage) + " (" + resolved +
                                 " has SHA-256 " + actual + ", " + expected + ")");
    }
  }

  const auto entries = decodePackage(std::span<const std::uint8_t>(response.body));
  // The last moment to stop: nothing has been written yet. The whole package
  // has arrived, so the total is known now even when the server sent none.
  if ((onProgress && !onProgress(response.body.size(), response.body.size())) ||
      stop.stop_requested()) {
    throw InstallCancelled();
  }

  // Asked for only now because the provider may create the folder; a failed or cancelled download
  // thus creates nothing. An empty provider counts as no folder.
  const auto campaignsFolder = campaignsDir ? campaignsDir() : std::nullopt;
  if (!campaignsFolder) {
    throw CampaignInstallError("Local document storage unavailable on this platform.");
  }
  // This join depends on checkFolderName above: with an absolute right-hand path, operator/ would
  // discard campaignsFolder.
  writePackage(entries, *campaignsFolder / std::filesystem::path(std::string(folderName)));
}

std::string defaultDownloadPath(std::string_view slug) {
  // Encoding keeps the slug within one path segment: "a b" gives
  // "/api/campaigns/a%20b/chapters/1/download".
  return "/api/campaigns/" + percentEncodePathSegment(slug) + "/chapters/1/download";
}

bool reinstallCampaign(const Environment& environment, const ApiConfig& config,
                       const CampaignsDirProvider& campaignsDir, std::string_view slug,
                       const std::optional<std::string>& downloadUrl,
                       const HttpProgress& onProgress, const std::optional<std::string>& sha256,
                       std::stop_token stop) {
  try {
    // An address that is present is used even if empty; only a missing one selects the default.
    const std::string address = downloadUrl ? *downloadUrl : defaultDownloadPath(slug);
    downloadAndInstallCampaign(config, campaignsDir, slug, address, onProgress, sha256, stop);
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
