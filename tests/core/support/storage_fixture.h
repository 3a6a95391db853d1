#pragma once

// A documents folder in a temporary directory and the fixture asset bundle
// under tests/data/bundle, wired into an Environment with an in-memory debug log.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/environment.h"
#include "support/test_support.h"

namespace tavrune::test {

class StorageFixture {
 public:
  StorageFixture() {
    environment.documentsDir = temp / "Documents";
    environment.assets = std::make_shared<AssetBundle>(dataDir() / "bundle");
    environment.log = log;
  }

  // Copies the fixture bundle into the temporary folder and uses the copy, so
  // that a test can change or break it.
  std::filesystem::path useBundleCopy() {
    const auto root = temp / "bundle";
    std::filesystem::copy(dataDir() / "bundle", root, std::filesystem::copy_options::recursive);
    environment.assets = std::make_shared<AssetBundle>(root);
    return root;
  }

  std::filesystem::path documents() const { return environment.documentsDir; }
  std::filesystem::path campaignsDir() const { return documents() / "Tavrune" / "campaigns"; }
  std::filesystem::path charactersDir() const { return documents() / "Tavrune" / "characters"; }

  // Writes {campaigns folder}/{folder}/campaign.json and returns the folder.
  std::filesystem::path writeDownloadedCampaign(const std::string& folder,
                                                std::string_view manifest) const {
    writeFile(campaignsDir() / folder / "campaign.json", manifest);
    return campaignsDir() / folder;
  }

  std::vector<std::string> logLines() const { return log->lines(); }

  TempDir temp;
  std::shared_ptr<MemoryDebugLog> log = std::make_shared<MemoryDebugLog>();
  Environment environment;
};

}  // namespace tavrune::test
