// Catalogue replies come from servers we do not control. Invariants: a reply
// body gives a catalogue or the one "not JSON" error; the store's decisions on
// any catalogue never fail (an install request may refuse a wrongly typed
// entry with JsonTypeError); an installation folder name that passes the
// safety check is one plain name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "services/campaign_catalog.h"
#include "services/campaign_network.h"
#include "services/package_installer.h"

using namespace tavrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  std::vector<json::object> catalog;
  try {
    catalog = campaign_server::parseCatalogReply(body);
  } catch (const std::runtime_error&) {
    return 0;
  }
  CampaignManifest installed;
  installed.id = catalog.empty() ? "x" : catalogRowKey(catalog.front());
  installed.version = "20260905.1200";
  const auto versions = installedVersions({installed});
  for (const auto& entry : catalog) {
    (void)catalogTitle(entry);
    (void)catalogByline(entry);
    (void)catalogDescription(entry);
    (void)catalogRowVersion(entry);
    (void)isInstalledAndCurrent(entry, versions);
    try {
      const CatalogInstallRequest request = installRequestFor(entry);
      if (isSafeFolderName(request.folderName)) {
        const std::filesystem::path folder(request.folderName);
        if (folder.has_parent_path() || folder.is_absolute()) std::abort();
      }
    } catch (const JsonTypeError&) {
    }
  }
  for (const auto& divergent : divergentCampaigns(catalog, versions)) {
    if (divergent.remoteVersion == divergent.installedVersion) std::abort();
  }
  int calls = 0;
  autoSyncDivergentCampaigns(catalog, {installed}, [&](const DivergentCampaign&) {
    ++calls;
    return false;
  });
  return 0;
}
