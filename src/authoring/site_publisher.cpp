#include "authoring/site_publisher.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include "authoring/campaign_check.h"
#include "authoring/campaign_source.h"
#include "authoring/dev_campaign_server.h"
#include "authoring/package_builder.h"
#include "models/campaign.h"
#include "models/json_helpers.h"
#include "platform/platform.h"
#include "services/api_config.h"
#include "services/atomic_file.h"
#include "services/package_installer.h"
#include "services/sha256.h"

namespace tavrune {

namespace fs = std::filesystem;

namespace {

// Hexadecimal digits of the digest that go into a file name: 64 bits are
// plenty to tell the versions of one campaign's files apart.
constexpr std::size_t kNameDigestLength = 16;

std::string utf8(const fs::path& path) {
  return platform::utf8FromPath(path);
}

// The folder's own name, also when the path ends with a separator.
std::string folderName(const fs::path& folder) {
  fs::path normal = fs::absolute(folder).lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  return utf8(normal.filename());
}

bool holdsManifest(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "campaign.json", error);
}

std::string bytesText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// One campaign, read, checked and packed, ready to be written.
struct Prepared {
  fs::path folder;
  std::string slug;
  std::string id;  // the manifest's id, or the slug when it has none
  CampaignManifest manifest;
  json::object document;  // campaign.json as written
  std::string package;
  std::string packageDigest;
  std::string packagePath;  // relative to the site, "/" separated
  std::optional<std::string> cover;
  std::string coverPath;                // relative to the site, when cover holds the bytes
  std::optional<std::string> coverUrl;  // an absolute cover address from the manifest
};

// The cover the catalogue can offer: an absolute address as the manifest
// gives it, or a picture inside the campaign folder.
void findCover(Prepared& campaign) {
  const std::string cover = campaign.manifest.resolvedCoverPath();
  if (ApiConfig::isAbsoluteAddress(campaign.manifest.coverAsset)) {
    campaign.coverUrl = campaign.manifest.coverAsset;
    return;
  }
  if (cover.starts_with("assets/")) return;
  const fs::path file = platform::pathFromUtf8(cover);
  std::error_code error;
  if (!fs::is_regular_file(file, error) || !isInsideFolder(file, campaign.folder)) return;
  try {
    campaign.cover = readWholeFile(file);
  } catch (const std::exception& failure) {
    throw std::runtime_error("cannot read the cover " + utf8(file) + ": " + failure.what());
  }
  const std::string extension = toLowerAscii(file.extension().string());
  campaign.coverPath = "campaigns/" + campaign.slug + "/cover-" +
                       sha256Hex(*campaign.cover).substr(0, kNameDigestLength) + extension;
}

// The address of a file of the site, relative to the server's base address.
std::string siteAddress(const Prepared& campaign, std::string_view relative) {
  const std::string prefix = "campaigns/" + campaign.slug + "/";
  return "/campaigns/" + percentEncodePathSegment(campaign.slug) + "/" +
         percentEncodePathSegment(relative.substr(prefix.size()));
}

json::object catalogEntry(const Prepared& campaign) {
  json::object entry;
  entry["id"] = campaign.id;
  entry["slug"] = campaign.slug;
  entry["title"] = campaign.manifest.title;
  entry["author"] = campaign.manifest.author;
  entry["description"] = campaign.manifest.description;
  entry["size"] = formatPackageSize(campaign.package.size());
  // The version only when the manifest names one: the store then never
  // re-installs the campaign on its own.
  if (const json::value* version = member(campaign.document, "version")) {
    entry["version"] = textForm(*version);
  }
  if (campaign.cover) {
    entry["cover_url"] = siteAddress(campaign, campaign.coverPath);
  } else if (campaign.coverUrl) {
    entry["cover_url"] = *campaign.coverUrl;
  }
  entry["download_url"] = siteAddress(campaign, campaign.packagePath);
  entry["sha256"] = campaign.packageDigest;
  return entry;
}

// Reads, checks and packs every campaign; throws PublishError naming every
// campaign that cannot be read or has errors.
std::vector<Prepared> prepare(const Environment& environment, const std::vector<fs::path>& folders,
                              const PublishWarning& onWarning) {
  std::vector<Prepared> campaigns;
  std::vector<std::string> problems;
  std::map<std::string, std::string> slugs;  // slug -> folder
  std::map<std::string, std::string> keys;   // campaign key -> slug
  for (const auto& folder : folders) {
    Prepared campaign;
    campaign.folder = folder;
    campaign.slug = folderName(folder);
    try {
      campaign.manifest = loadAuthoringCampaign(environment, utf8(folder));
      campaign.document = parseJsonObject(readWholeFile(folder / "campaign.json"));
    } catch (const std::exception& failure) {
      problems.push_back(campaign.slug + ": cannot be read: " + failure.what());
      continue;
    }
    // The store installs into the folder named by the id, re-installs into
    // the one named by the slug: both must be single safe folder names.
    campaign.id = campaign.manifest.id.empty() ? campaign.slug : campaign.manifest.id;
    const std::string& id = campaign.id;
    if (!isSafeFolderName(campaign.slug)) {
      problems.push_back(campaign.slug + ": the folder name cannot name an installed campaign");
      continue;
    }
    if (!isSafeFolderName(std::string(trimBlanks(id)))) {
      problems.push_back(campaign.slug + ": the id \"" + id +
                         "\" cannot name an installed campaign's folder");
      continue;
    }
    if (const auto [found, added] = slugs.emplace(campaign.slug, utf8(folder)); !added) {
      problems.push_back(campaign.slug + ": two campaign folders have this name (" + found->second +
                         " and " + utf8(folder) + ")");
      continue;
    }
    if (const auto [found, added] = keys.emplace(campaignKey(id), campaign.slug); !added) {
      problems.push_back(campaign.slug + ": the id \"" + id + "\" is also the id of " +
                         found->second);
      continue;
    }

    const Protagonist hero = authoringHero(environment, campaign.manifest, std::nullopt);
    const CheckReport report = checkCampaign(environment, campaign.manifest, hero);
    if (onWarning) {
      for (const auto& finding : report.warnings) {
        onWarning(campaign.slug + ": warning: " + finding.toText());
      }
    }
    if (!report.errors.empty()) {
      for (const auto& finding : report.errors) {
        problems.push_back(campaign.slug + ": error: " + finding.toText());
      }
      continue;
    }

    try {
      campaign.package = bytesText(buildCampaignPackage(folder));
      findCover(campaign);
    } catch (const std::exception& failure) {
      problems.push_back(campaign.slug + ": " + failure.what());
      continue;
    }
    campaign.packageDigest = sha256Hex(campaign.package);
    campaign.packagePath = "campaigns/" + campaign.slug + "/" + campaign.slug + "-" +
                           campaign.packageDigest.substr(0, kNameDigestLength) + ".zip";
    campaigns.push_back(std::move(campaign));
  }
  if (!problems.empty()) {
    std::string message = "Nothing was published:";
    for (const auto& problem : problems) message += "\n  " + problem;
    throw PublishError(PublishError::Kind::Campaigns, message);
  }
  return campaigns;
}

// The files an earlier publication wrote, from the site's file list. Only
// names that stay inside the site are taken.
std::set<std::string> readFileList(const fs::path& site) {
  const fs::path listFile = site / kSiteFileList;
  std::set<std::string> files;
  try {
    const json::object document = parseJsonObject(readWholeFile(listFile));
    const json::value* list = member(document, "files");
    if (list == nullptr || !list->is_array()) throw JsonTypeError("\"files\" must be an array");
    for (const auto& name : list->as_array()) {
      if (!name.is_string()) throw JsonTypeError("\"files\" must hold texts");
      const std::string text(name.as_string());
      if (isSafeEntryName(text) && !text.ends_with('/') && text.find('\\') == std::string::npos) {
        files.insert(text);
      }
    }
  } catch (const std::exception& failure) {
    throw PublishError(PublishError::Kind::Site, "The site " + utf8(site) + " has a file list " +
                                                     std::string(kSiteFileList) +
                                                     " that cannot be read (" + failure.what() +
                                                     "); remove it, or publish into a new folder");
  }
  return files;
}

std::string fileListText(const std::set<std::string>& files) {
  json::array names;
  for (const auto& name : files) names.emplace_back(name);
  return json::serialize(json::object{{"files", std::move(names)}}) + "\n";
}

// The earlier publication's files; an empty set for a new or empty folder.
// Throws PublishError for anything else.
std::set<std::string> earlierPublication(const fs::path& site) {
  std::error_code error;
  const auto status = fs::symlink_status(site, error);
  if (!fs::exists(status)) return {};
  if (!fs::is_directory(fs::status(site, error))) {
    throw PublishError(PublishError::Kind::Site,
                       "The site " + utf8(site) + " exists and is not a folder");
  }
  if (fs::exists(site / kSiteFileList, error)) return readFileList(site);
  if (!fs::is_empty(site, error) || error) {
    throw PublishError(PublishError::Kind::Site,
                       "The folder " + utf8(site) +
                           " is not empty and holds no earlier publication: publish into a new or "
                           "empty folder");
  }
  return {};
}

// True when the file holds exactly these bytes.
bool holdsBytes(const fs::path& file, std::string_view bytes) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
  if (fs::file_size(file, error) != bytes.size() || error) return false;
  try {
    return readWholeFile(file) == bytes;
  } catch (const std::exception&) {
    return false;
  }
}

fs::path sitePath(const fs::path& site, std::string_view relative) {
  return site / platform::pathFromUtf8(relative);
}

// Writes the file unless it already holds these bytes; true when written.
bool writeSiteFile(const fs::path& site, std::string_view relative, std::string_view bytes) {
  const fs::path target = sitePath(site, relative);
  if (holdsBytes(target, bytes)) return false;
  try {
    fs::create_directories(target.parent_path());
    writeFileAtomically(target, bytes);
  } catch (const std::exception& failure) {
    throw PublishError(PublishError::Kind::Site,
                       "Cannot write " + utf8(target) + ": " + failure.what());
  }
  return true;
}

// Removes a file an earlier publication wrote, then every folder it leaves
// empty up to the site. True when a file was removed.
bool removeSiteFile(const fs::path& site, const std::string& relative) {
  fs::path target = sitePath(site, relative);
  std::error_code error;
  const auto status = fs::symlink_status(target, error);
  if (fs::is_directory(status) || !fs::exists(status)) return false;
  if (!fs::remove(target, error)) return false;
  for (fs::path folder = target.parent_path(); folder != site && folder.has_relative_path();
       folder = folder.parent_path()) {
    if (!fs::is_empty(folder, error) || error || !fs::remove(folder, error)) break;
  }
  return true;
}

}  // namespace

std::vector<fs::path> findCampaignFolders(const std::vector<fs::path>& sources) {
  std::vector<fs::path> folders;
  for (const auto& source : sources) {
    std::error_code error;
    if (!fs::is_directory(source, error)) {
      throw PublishError(PublishError::Kind::Site, "Not a folder: " + utf8(source));
    }
    if (holdsManifest(source)) {
      folders.push_back(source);
      continue;
    }
    std::vector<fs::path> found;
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
      if (fs::is_directory(it->symlink_status(error)) && holdsManifest(it->path())) {
        found.push_back(it->path());
      }
    }
    if (error)
      throw PublishError(PublishError::Kind::Site,
                         "Cannot list " + utf8(source) + ": " + error.message());
    if (found.empty()) {
      throw PublishError(
          PublishError::Kind::Site,
          "The folder " + utf8(source) +
              " is not a campaign and holds no campaign folder (one with campaign.json)");
    }
    std::sort(found.begin(), found.end());
    folders.insert(folders.end(), found.begin(), found.end());
  }
  return folders;
}

PublishReport publishSite(const Environment& environment, const std::vector<fs::path>& sources,
                          const fs::path& site, const PublishWarning& onWarning) {
  const auto folders = findCampaignFolders(sources);
  // A site inside a campaign folder would end up in that campaign's package.
  const fs::path siteFolder = fs::weakly_canonical(fs::absolute(site));
  for (const auto& folder : folders) {
    const fs::path campaignFolder = fs::weakly_canonical(fs::absolute(folder));
    const auto [end, inside] = std::mismatch(campaignFolder.begin(), campaignFolder.end(),
                                             siteFolder.begin(), siteFolder.end());
    if (end == campaignFolder.end()) {
      throw PublishError(
          PublishError::Kind::Site,
          "The site " + utf8(site) + " lies inside the campaign folder " + utf8(folder));
    }
  }
  const auto campaigns = prepare(environment, folders, onWarning);
  const std::set<std::string> earlier = earlierPublication(site);

  PublishReport report;
  json::array catalog;
  std::map<std::string, std::string_view> files;  // relative path -> bytes
  for (const auto& campaign : campaigns) {
    catalog.push_back(catalogEntry(campaign));
    files.emplace(campaign.packagePath, campaign.package);
    if (campaign.cover) files.emplace(campaign.coverPath, *campaign.cover);
    report.campaigns.push_back({campaign.slug, campaign.id, campaign.manifest.title,
                                campaign.package.size(), campaign.packageDigest});
  }
  const std::string catalogText = json::serialize(catalog);
  report.catalogBytes = catalogText.size();

  std::set<std::string> published;
  for (const auto& [path, bytes] : files) published.insert(path);
  published.insert(std::string(kSiteCatalogPath));

  try {
    fs::create_directories(site);
  } catch (const std::exception& failure) {
    throw PublishError(PublishError::Kind::Site,
                       "Cannot create the site " + utf8(site) + ": " + failure.what());
  }
  // Every file this publication may leave behind is listed before it is
  // written, so that a publication cut short is cleaned up by the next one.
  std::set<std::string> both = earlier;
  both.insert(published.begin(), published.end());
  writeSiteFile(site, kSiteFileList, fileListText(both));

  for (const auto& [path, bytes] : files) {
    if (writeSiteFile(site, path, bytes)) ++report.filesWritten;
  }
  // The switch: from here on readers get the new catalogue, whose files are
  // all on the disk.
  if (writeSiteFile(site, kSiteCatalogPath, catalogText)) ++report.filesWritten;

  writeSiteFile(site, kSiteFileList, fileListText(published));
  for (const auto& path : earlier) {
    if (!published.contains(path) && removeSiteFile(site, path)) ++report.filesRemoved;
  }
  return report;
}

}  // namespace tavrune
