/*
 * Turns the JSON entries of the campaign catalogue into row texts, install requests and a list of
 * campaigns to install again. Row texts and versions are read leniently through textMember, while
 * the ids, addresses and digests used for installing must be real strings. Installed versions are
 * stored under campaignKey, and entries are looked up through the same function, so both sides
 * must keep using it. autoSyncDivergentCampaigns chains the steps: it builds the version map,
 * finds the differing entries and hands them to the reinstall callback.
 */
#include "services/campaign_catalog.h"

namespace tavrune {

namespace {

// The member's text form, or no value when it is absent or null.
std::optional<std::string> textMember(const json::object& entry, std::string_view key) {
  if (const json::value* value = member(entry, key)) return textForm(*value);
  return std::nullopt;
}

// The member when it is a JSON string, no value when absent or null; a
// member of another type gives the error flag.
struct StrictText {
  std::optional<std::string> value;
  bool wrongType = false;
};

StrictText strictTextMember(const json::object& entry, std::string_view key) {
  const json::value* value = member(entry, key);
  if (value == nullptr) return {};
  if (!value->is_string()) return {std::nullopt, true};
  return {std::string(value->as_string()), false};
}

std::string trimmed(std::string_view text) {
  return std::string(trimBlanks(text));
}

}  // namespace

InstalledVersions installedVersions(const std::vector<CampaignManifest>& campaigns) {
  InstalledVersions versions;
  for (const auto& campaign : campaigns) versions[campaignKey(campaign.id)] = campaign.version;
  return versions;
}

std::string catalogTitle(const json::object& entry) {
  return textMember(entry, "title").value_or("Untitled Campaign");
}

std::string catalogByline(const json::object& entry) {
  auto size = textMember(entry, "size");
  if (!size) size = textMember(entry, "file_size");
  // With no author and no size the result is "By Unknown • ", with the bullet still there.
  return "By " + textMember(entry, "author").value_or("Unknown") + " \u2022 " + size.value_or("");
}

std::string catalogDescription(const json::object& entry) {
  return textMember(entry, "description").value_or("");
}

std::string catalogRowKey(const json::object& entry) {
  // Only "id" counts here; "slug" is no fallback, unlike in divergentCampaigns.
  return campaignKey(textMember(entry, "id").value_or(""));
}

std::string catalogRowVersion(const json::object& entry) {
  return textMember(entry, "version").value_or(std::string(kDefaultCampaignVersion));
}

bool isInstalledAndCurrent(const json::object& entry, const InstalledVersions& installed) {
  const auto found = installed.find(catalogRowKey(entry));
  if (found == installed.end()) return false;
  // std::string compares characters as unsigned values, one after another.
  return catalogRowVersion(entry) <= found->second;
}

CatalogInstallRequest installRequestFor(const json::object& entry) {
  CatalogInstallRequest request;
  const auto id = readOptionalStrictText(entry, "id");
  request.slug = readOptionalStrictText(entry, "slug");
  // Presence decides, not content: an "id" that is present but empty is used, and "slug" is not
  // tried.
  request.folderName = trimmed(id ? *id : request.slug.value_or(""));
  request.downloadUrl = readStrictText(entry, "download_url", "");
  request.sha256 = readOptionalStrictText(entry, "sha256");
  return request;
}

std::vector<DivergentCampaign> divergentCampaigns(const std::vector<json::object>& catalog,
                                                  const InstalledVersions& installed) {
  std::vector<DivergentCampaign> divergent;
  for (const auto& entry : catalog) {
    // installRequestFor throws on a wrong type; these reads only set a flag, so one bad entry
    // cannot end the loop.
    const StrictText id = strictTextMember(entry, "id");
    const StrictText slug = strictTextMember(entry, "slug");
    const StrictText downloadUrl = strictTextMember(entry, "download_url");
    const StrictText sha256 = strictTextMember(entry, "sha256");
    // An entry that breaks the catalogue's types is left alone; the others go on.
    if (id.wrongType || slug.wrongType || downloadUrl.wrongType || sha256.wrongType) continue;

    DivergentCampaign campaign;
    campaign.key = campaignKey(id.value ? *id.value : slug.value.value_or(""));
    campaign.remoteVersion = textMember(entry, "version").value_or("");
    const auto found = installed.find(campaign.key);
    // Any difference counts, in either direction: with "1.2" installed and "1.1" in the catalogue
    // the campaign is listed, though isInstalledAndCurrent calls that row current.
    if (found == installed.end() || campaign.remoteVersion.empty() ||
        campaign.remoteVersion == found->second) {
      continue;
    }
    campaign.installedVersion = found->second;
    // Unlike the key, the folder name prefers "slug" and keeps its letter case: "id" of "Demo"
    // without a slug gives key "demo" and folder "Demo".
    campaign.folderName = trimmed(slug.value ? *slug.value : id.value.value_or(campaign.key));
    campaign.downloadUrl = downloadUrl.value;
    campaign.sha256 = sha256.value;
    divergent.push_back(std::move(campaign));
  }
  return divergent;
}

bool autoSyncDivergentCampaigns(const std::vector<json::object>& catalog,
                                const std::vector<CampaignManifest>& installedCampaigns,
                                const CampaignReinstaller& reinstall) {
  bool anyInstalled = false;
  // The version map is a temporary that may be gone before the loop body runs; that works because
  // each DivergentCampaign holds its own strings.
  for (const auto& campaign : divergentCampaigns(catalog, installedVersions(installedCampaigns))) {
    // A false result does not stop the loop. The callback must not be empty, since calling an
    // empty std::function throws.
    if (reinstall(campaign)) anyInstalled = true;
  }
  return anyInstalled;
}

}  // namespace tavrune
