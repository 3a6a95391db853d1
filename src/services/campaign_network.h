#pragma once

// The campaign server's requests: reading the catalogue, downloading a
// campaign package and installing it into the campaigns folder, and
// re-installing an installed campaign. Every function is re-entrant and may
// run on a worker thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "models/json_helpers.h"
#include "services/api_config.h"
#include "services/environment.h"
#include "services/http_client.h"

namespace tavrune {

// A failed installation with one of the program's own messages (a status
// other than 200, no campaigns folder). Network, package and file-system
// failures arrive as HttpError and PackageError; all of them derive from
// std::runtime_error, whose what() is the text shown to the user.
class CampaignInstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An installation stopped on request (the progress callback returned false).
// Nothing of the package has been written.
class InstallCancelled : public std::runtime_error {
 public:
  InstallCancelled() : std::runtime_error("The installation was cancelled.") {}
};

namespace campaign_server {

// The catalogue request gives up after this long.
inline constexpr std::chrono::milliseconds kCatalogTimeout{8000};
// Largest catalogue reply accepted (32 MiB).
inline constexpr std::uint64_t kMaxCatalogBytes = std::uint64_t{32} << 20;
// Largest package download accepted (1 GiB).
inline constexpr std::uint64_t kMaxPackageDownloadBytes = std::uint64_t{1} << 30;

// Gives the campaigns folder (creating it when needed), or no value when
// there is none.
using CampaignsDirProvider = std::function<std::optional<std::filesystem::path>()>;

// The catalogue in a reply body: the object elements of a JSON array (other
// elements skipped); any other JSON value gives an empty list. Throws
// std::runtime_error when the body is not JSON.
std::vector<json::object> parseCatalogReply(std::string_view body);

// GET baseUrl + "/api/campaigns". A 200 reply holding a JSON array gives its
// object elements (other elements are skipped); any other status or JSON value
// gives an empty list without a log line; a failure of the request or a body
// that is not JSON is logged as "Failed to fetch remote catalog from
// {baseUrl}: {error}" and gives an empty list. Never throws.
//
// A 200 reply that carries an ETag or a Last-Modified header is kept in the
// documents folder (CatalogCache) with those validators; the next request
// sends them back (If-None-Match, If-Modified-Since), and a 304 reply is
// answered from the kept copy. Without validators, or without a documents
// folder, every request is a plain one.
//
// A stop requested on stop ends the request at once with an empty list and
// without a log line.
std::vector<json::object> fetchRemoteCatalog(const Environment& environment,
                                             const ApiConfig& config,
                                             std::chrono::milliseconds timeout = kCatalogTimeout,
                                             std::stop_token stop = {});

// The error of a package whose bytes differ from its catalogue entry's "sha256".
inline constexpr std::string_view kPackageMismatchMessage =
    "The package does not match its catalogue entry";

// Downloads the package at url (absolute, or relative to the server) and
// unpacks it into campaigns folder + "/" + folderName; an existing folder is
// not emptied. The folder name must be a single safe name, and the package is
// decoded and checked whole before anything is written. Throws
// CampaignInstallError, HttpError or PackageError.
//
// With sha256 (the catalogue entry's "sha256", hexadecimal in either case),
// the downloaded bytes must have that digest: otherwise the installation
// fails with kPackageMismatchMessage before anything is decoded or written.
//
// onProgress is called on the calling thread while the package arrives
// (bytes received, and the total when the server announced a length), and
// once more after the package is decoded, with received == total, as the
// last moment to stop. Returning false cancels with InstallCancelled before
// anything is written; once writing has begun the installation completes.
// A stop requested on stop cancels the same way, and at once even while the
// server sends nothing.
void downloadAndInstallCampaign(const ApiConfig& config, const CampaignsDirProvider& campaignsDir,
                                std::string_view folderName, std::string_view url,
                                const HttpProgress& onProgress = {},
                                const std::optional<std::string>& sha256 = std::nullopt,
                                std::stop_token stop = {});

// The server-relative package address of a campaign without "download_url":
// "/api/campaigns/" + slug + "/chapters/1/download", the slug percent-encoded.
std::string defaultDownloadPath(std::string_view slug);

// Installs the campaign again into the folder named slug, from downloadUrl or
// the default address. Returns false, after the log line
// "[CampaignStorageService] Failed to reinstall campaign {slug}: {error}", on
// any failure. Never throws.
// onProgress, sha256 and stop as for downloadAndInstallCampaign; a cancelled
// re-installation is a failure like any other and leaves the installed
// campaign as it was.
bool reinstallCampaign(const Environment& environment, const ApiConfig& config,
                       const CampaignsDirProvider& campaignsDir, std::string_view slug,
                       const std::optional<std::string>& downloadUrl,
                       const HttpProgress& onProgress = {},
                       const std::optional<std::string>& sha256 = std::nullopt,
                       std::stop_token stop = {});

}  // namespace campaign_server

}  // namespace tavrune
