#pragma once

// The store's decisions about catalogue entries that need no screen: which
// row is installed and current, where an installation goes, and which
// installed campaigns are silently re-installed because their version
// differs from the server's.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/campaign.h"
#include "models/json_helpers.h"

namespace tavrune {

// Installed versions by campaign key (manifest id in lower case, surrounding
// blanks removed). Shipped and downloaded campaigns alike.
using InstalledVersions = std::unordered_map<std::string, std::string>;

// Map from each installed campaign's key to its version; a later campaign with
// the same key overwrites an earlier one.
InstalledVersions installedVersions(const std::vector<CampaignManifest>& campaigns);

// Texts of a catalogue row. Values are taken in text form and never rejected.
// "title", or "Untitled Campaign".
std::string catalogTitle(const json::object& entry);
// "By {author} • {size}": author is "author" or "Unknown"; size is "size",
// else "file_size", else nothing.
std::string catalogByline(const json::object& entry);
// "description", or "".
std::string catalogDescription(const json::object& entry);

// The row key: "id" in text form (or "") in lower case, surrounding blanks removed.
std::string catalogRowKey(const json::object& entry);
// The server's version for the row: "version" in text form, or "20260905.1200".
std::string catalogRowVersion(const json::object& entry);

// True when the row's campaign is installed and the server's version is not
// later: the row key is installed and the row version is less than or equal
// to the installed version, compared as texts character by character.
bool isInstalledAndCurrent(const json::object& entry, const InstalledVersions& installed);

// What pressing "Install" on a row does.
struct CatalogInstallRequest {
  // "id", else "slug", else "", surrounding blanks removed.
  std::string folderName;
  // "download_url", or "".
  std::string downloadUrl;
  // "slug" as given: marks the row being installed.
  std::optional<std::string> slug;
  // "sha256": the digest the downloaded package must have; none installs
  // the package unverified, as from a server that does not name digests.
  std::optional<std::string> sha256;
};

// Throws JsonTypeError when "id", "slug", "download_url" or "sha256" is
// present and not a text.
CatalogInstallRequest installRequestFor(const json::object& entry);

// One campaign that the automatic re-installation installs again.
struct DivergentCampaign {
  std::string key;  // "id", else "slug", else "", lower case, trimmed
  // "slug", else "id", else the key, surrounding blanks removed.
  std::string folderName;
  // "download_url"; no value lets the server's default address be used.
  std::optional<std::string> downloadUrl;
  std::string remoteVersion;
  std::string installedVersion;
  // "sha256", when the entry names the package's digest.
  std::optional<std::string> sha256;
};

// Catalogue entries, in catalogue order, whose key is installed with a
// version different from the entry's "version" (text form). Entries without
// a version are skipped, and so are entries whose "id", "slug",
// "download_url" or "sha256" is present but not a text.
std::vector<DivergentCampaign> divergentCampaigns(const std::vector<json::object>& catalog,
                                                  const InstalledVersions& installed);

// Installs one campaign again (into its folderName, from its downloadUrl,
// verified against its sha256); true on success.
using CampaignReinstaller = std::function<bool(const DivergentCampaign& campaign)>;

// The silent re-installation: every divergent campaign is re-installed, one
// after another. Returns true when at least one re-installation succeeded
// (the caller then reloads the installed versions).
bool autoSyncDivergentCampaigns(const std::vector<json::object>& catalog,
                                const std::vector<CampaignManifest>& installedCampaigns,
                                const CampaignReinstaller& reinstall);

}  // namespace tavrune
