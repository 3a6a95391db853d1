// Campaign manifests and the registry come with downloaded packages.
// Invariant: a manifest reads or throws JsonTypeError; its derived values
// never fail.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "models/campaign.h"

using namespace tavrune;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  boost::system::error_code error;
  json::value document = json::parse(text, error);
  if (error || !document.is_object()) return 0;
  try {
    const auto manifest =
        CampaignManifest::fromJson(document.get_object(), "/nonexistent/campaign", false);
    (void)manifest.resolvedCoverPath();
    (void)manifest.installedChapters();
    (void)json::serialize(manifest.toJson());
    for (const auto& [id, item] : manifest.items) (void)json::serialize(item.toJson());
    (void)campaignKey(manifest.id);
  } catch (const JsonTypeError&) {
  }
  try {
    (void)CampaignRegistry::fromJson(document.get_object());
  } catch (const JsonTypeError&) {
  }
  return 0;
}
