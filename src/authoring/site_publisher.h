#pragma once

// Publishes campaigns as a static site: a folder of plain files that any
// static web server, object store or CDN serves as a campaign server.
//
//   api/campaigns                              the catalogue (a JSON array)
//   campaigns/{slug}/{slug}-{digest}.zip       each campaign's package
//   campaigns/{slug}/cover-{digest}{.ext}      its cover, when it has one
//   .tavrune-site.json                         the files this publication wrote
//
// The slug is the campaign's folder name; {digest} is the start of the file's
// SHA-256, so a file's address changes whenever its bytes do and every address
// can be cached for ever. Each catalogue entry carries the package's full
// "sha256", which the installer verifies. The same campaign folders always
// give the same bytes, the same file names and the same catalogue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/environment.h"

namespace tavrune {

// A publication that did not happen: a campaign with errors, a campaign that
// cannot be read, or a site that cannot be written. The message names the
// campaign (or the folder) and the cause.
class PublishError : public std::runtime_error {
 public:
  enum class Kind {
    Campaigns,  // a campaign cannot be read, has errors, or clashes with another
    Site,       // a source folder or the site cannot be used or written
  };

  PublishError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Where the catalogue stands in the site (and in the server's address space).
inline constexpr std::string_view kSiteCatalogPath = "api/campaigns";
// The list of files a publication wrote, so that the next one removes those it
// no longer needs and nothing else.
inline constexpr std::string_view kSiteFileList = ".tavrune-site.json";

struct PublishedCampaign {
  std::string slug;
  std::string id;
  std::string title;
  std::uint64_t packageBytes = 0;
  std::string sha256;
};

struct PublishReport {
  std::vector<PublishedCampaign> campaigns;  // in catalogue order
  std::uint64_t catalogBytes = 0;
  std::size_t filesWritten = 0;  // files that were new or changed
  std::size_t filesRemoved = 0;  // files of the earlier publication no longer needed
};

// The campaign folders among sources, in order: a folder that holds
// "campaign.json" is one campaign; any other folder stands for each of its
// sub-folders that holds one, in name order. Throws PublishError for a source
// that is not a folder or holds no campaign.
std::vector<std::filesystem::path> findCampaignFolders(
    const std::vector<std::filesystem::path>& sources);

// Receives each warning of the checker, as "{slug}: warning: {finding}".
using PublishWarning = std::function<void(std::string_view line)>;

// Checks every campaign of sources with the campaign checker, builds the
// packages and the catalogue, and writes them into site. Nothing is written
// when a campaign cannot be read or the checker finds an error: the
// PublishError then lists every campaign with its errors.
//
// An existing site must be empty or an earlier publication. It is updated in
// place so that a reader always finds a whole catalogue whose files all exist:
// new files first (each replaced atomically and flushed to disk), then the
// catalogue in one atomic replacement, then the removal of the files that only
// the earlier publication used. Files the site holds that no publication wrote
// are left alone. A file whose bytes are unchanged is not rewritten, so the
// server's validators (modification time, ETag) stay the same.
PublishReport publishSite(const Environment& environment,
                          const std::vector<std::filesystem::path>& sources,
                          const std::filesystem::path& site, const PublishWarning& onWarning = {});

}  // namespace tavrune
