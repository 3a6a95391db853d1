/*
 * Serves the campaign folders below a root over HTTP, with cpp-httplib doing the network work.
 * Requests for the catalogue, a package or a cover scan the root again, so the disk is the only
 * source of truth; only built packages are kept, by slug, and reused while a folder's fingerprint
 * stays the same. Handlers run on the server's threads and share one Impl, where separate mutexes
 * guard logging, the package cache and the start/stop state. start() binds, then serves on a
 * thread of its own; stop() ends that thread before the server object is destroyed.
 */
#include "authoring/dev_campaign_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "models/campaign.h"
#include "services/api_config.h"
#include "authoring/campaign_source.h"
#include "authoring/package_builder.h"
#include "services/download_progress.h"

namespace tavrune {

namespace fs = std::filesystem;

namespace {

// A request path made safe for a log line: control characters become "?".
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
    // negative there and turn into "?" too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

// Reads the bytes unchanged, without newline translation, since covers pass through here as well
// as manifests. An empty file gives an empty string; one that cannot be opened throws, which
// scan() turns into a skipped folder and serveCover() into a 404.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string contentTypeFor(const fs::path& file) {
  std::string extension = toLowerAscii(file.extension().string());
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".png") return "image/png";
  if (extension == ".webp") return "image/webp";
  if (extension == ".gif") return "image/gif";
  if (extension == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// One campaign folder found below the root.
struct Campaign {
  std::string slug;  // the folder's name
  fs::path folder;
  CampaignManifest manifest;
  json::object document;                // the manifest as written
  // At most one of coverFile and coverUrl is set; with neither, the catalogue entry has no
  // "cover_url".
  std::optional<fs::path> coverFile;    // a cover picture inside the folder
  std::optional<std::string> coverUrl;  // an absolute cover address from the manifest
};

// Sizes and modification times of everything a package would hold: a package
// is rebuilt only when this changes.
std::string fingerprintOf(const fs::path& folder) {
  std::vector<std::string> lines;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const auto status = it->symlink_status(error);
    if (error) break;
    std::string line = it->path().lexically_relative(folder).generic_string();
    // Only regular files add size and time, as in "art/map.png|2048|" followed by the clock's tick
    // count. Folders and symbolic links count by name alone.
    if (fs::is_regular_file(status)) {
      line += '|' + std::to_string(it->file_size(error));
      line += '|' + std::to_string(it->last_write_time(error).time_since_epoch().count());
    }
    lines.push_back(std::move(line));
  }
  // Directory iteration has no fixed order, so without sorting an unchanged folder could give a
  // different fingerprint and be rebuilt.
  std::sort(lines.begin(), lines.end());
  std::string fingerprint;
  for (const auto& line : lines) fingerprint += line + '\n';
  return fingerprint;
}

}  // namespace

std::string formatPackageSize(std::uint64_t bytes) {
  return formatByteCount(bytes);
}

struct DevCampaignServer::Impl {
  // root and log are set in the constructor and not changed afterwards, so the server's threads
  // read them without a lock.
  fs::path root;
  Logger log;

  mutable std::mutex logMutex;
  // Built packages by slug, with the fingerprint they were built from. The
  // mutex also keeps package building to one thread at a time.
  mutable std::mutex packageMutex;
  mutable std::map<std::string, std::pair<std::string, std::shared_ptr<const std::string>>>
      packages;

  // Guards server, thread, running and host, and is the mutex that wait() sleeps on. port,
  // packageRate and stopping are atomic instead, so they can be read without it.
  std::mutex stateMutex;
  std::condition_variable stopped;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  bool running = false;
  std::string host;
  std::atomic<int> port{0};
  // Packages are sent at most this fast (0: no limit); stopping ends
  // rate-limited sends early so that stop() never waits for them.
  std::atomic<std::uint64_t> packageRate{0};
  std::atomic<bool> stopping{false};

  void write(std::string_view line) const {
    // The logger is optional, and calling an empty std::function would throw.
    if (!log) return;
    std::lock_guard lock(logMutex);
    log(line);
  }

  // Reads every manifest afresh on each call. A folder whose manifest cannot be read or parsed is
  // logged and left out, and the rest are still returned; a root that cannot be listed gives an
  // empty result.
  std::vector<Campaign> scan() const {
    std::vector<Campaign> campaigns;
    std::error_code error;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      if (fs::is_directory(it->symlink_status(error))) folders.push_back(it->path());
    }
    if (error) {
      write("Cannot list " + root.string() + ": " + error.message());
      return campaigns;
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
      const fs::path manifestFile = folder / "campaign.json";
      // Folders without a campaign.json are passed over without a log line. symlink_status looks
      // at the link itself, so a linked manifest is passed over as well.
      if (!fs::is_regular_file(fs::symlink_status(manifestFile, error))) continue;
      try {
        Campaign campaign;
        campaign.slug = folder.filename().string();
        campaign.folder = folder;
        campaign.document = parseJsonObject(readText(manifestFile));
        campaign.manifest = CampaignManifest::fromJson(campaign.document, folder.string(), false);
        const std::string cover = campaign.manifest.resolvedCoverPath();
        // An absolute address goes to clients as it is. Any other cover counts as a file unless
        // its resolved path begins with "assets/", and is kept only if it is a regular file inside
        // the campaign's folder.
        if (ApiConfig::isAbsoluteAddress(campaign.manifest.coverAsset)) {
          campaign.coverUrl = campaign.manifest.coverAsset;
        } else if (!cover.starts_with("assets/")) {
          const fs::path coverFile(cover);
          if (fs::is_regular_file(coverFile, error) && isInsideFolder(coverFile, folder)) {
            campaign.coverFile = coverFile;
          }
        }
        campaigns.push_back(std::move(campaign));
      } catch (const std::exception& failure) {
        write("Skipping campaign folder " + folder.string() + ": " + failure.what());
      }
    }
    return campaigns;
  }

  // The requested slug is only compared with the names of folders that were found, never joined to
  // a path, so ".." matches nothing. Moving the match out is fine because the scanned list is a
  // temporary.
  std::optional<Campaign> find(std::string_view slug) const {
    for (auto& campaign : scan()) {
      if (campaign.slug == slug) return std::move(campaign);
    }
    return std::nullopt;
  }

  // The lock is held through the build, so a second request for the same package waits and then
  // finds it cached. The returned pointer keeps the bytes alive for a download in progress even if
  // a later rebuild replaces the entry.
  std::shared_ptr<const std::string> package(const Campaign& campaign) const {
    std::lock_guard lock(packageMutex);
    // Taken before the build: a file edited while packing then differs from the stored
    // fingerprint, and the next request builds again.
    const std::string fingerprint = fingerprintOf(campaign.folder);
    auto& cached = packages[campaign.slug];
    if (!cached.second || cached.first != fingerprint) {
      const auto bytes = buildCampaignPackage(campaign.folder);
      // Assigned only after a successful build. If the build throws, the entry keeps its old state
      // and the next request tries again.
      cached = {fingerprint, std::make_shared<const std::string>(bytes.begin(), bytes.end())};
    }
    return cached.second;
  }

  json::array catalog() const {
    json::array entries;
    for (const auto& campaign : scan()) {
      std::shared_ptr<const std::string> bytes;
      try {
        // The size needs the built package, so the first listing builds every campaign. One that
        // fails to build is logged and left out of the list.
        bytes = package(campaign);
      } catch (const std::exception& failure) {
        write("Skipping campaign folder " + campaign.folder.string() + ": " + failure.what());
        continue;
      }
      const std::string base = "/api/campaigns/" + percentEncodePathSegment(campaign.slug);
      json::object entry;
      entry["id"] = campaign.manifest.id.empty() ? campaign.slug : campaign.manifest.id;
      entry["slug"] = campaign.slug;
      entry["title"] = campaign.manifest.title;
      entry["author"] = campaign.manifest.author;
      entry["description"] = campaign.manifest.description;
      entry["size"] = formatPackageSize(bytes->size());
      // The version only when the manifest names one, so that an entry
      // without a version can be served too.
      if (const json::value* version = member(campaign.document, "version")) {
        entry["version"] = textForm(*version);
      }
      if (campaign.coverFile) {
        entry["cover_url"] = base + "/cover";
      } else if (campaign.coverUrl) {
        entry["cover_url"] = *campaign.coverUrl;
      }
      entry["download_url"] = base + "/download";
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  void servePackage(const httplib::Request& request, httplib::Response& response) const {
    const auto campaign = find(request.matches[1].str());
    if (!campaign) {
      response.status = 404;
      return;
    }
    try {
      const auto bytes = package(*campaign);
      response.set_header("Content-Disposition",
                          "attachment; filename=\"" + campaign->slug + ".zip\"");
      // Read once per download, so a changed rate leaves transfers already under way alone.
      const std::uint64_t rate = packageRate.load();
      if (rate == 0) {
        response.set_content(*bytes, "application/zip");
        return;
      }
      // A twentieth of a second's worth at a time, with the length announced.
      const std::size_t chunk = static_cast<std::size_t>(std::max<std::uint64_t>(1, rate / 20));
      // The provider runs after this method has returned, so it holds its own share of the bytes.
      response.set_content_provider(
          bytes->size(), "application/zip",
          [this, bytes, chunk](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Returning false aborts the transfer. The check comes before every pause, so a slow
            // download notices stop() at its next piece.
            if (stopping.load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // length is what remains to be sent: 25000 bytes in pieces of 10000 go out as 10000,
            // 10000 and 5000.
            const std::size_t count = std::min(length, chunk);
            return sink.write(bytes->data() + offset, count);
          });
    } catch (const std::exception& failure) {
      write("Cannot build the package of " + campaign->folder.string() + ": " + failure.what());
      response.status = 500;
    }
  }

  // Serves only covers stored in the campaign folder. A cover given as an absolute address is
  // fetched from there by the client, and asking for it here gives 404, as does an unknown slug or
  // an unreadable file.
  void serveCover(const httplib::Request& request, httplib::Response& response) const {
    const auto campaign = find(request.matches[1].str());
    if (!campaign || !campaign->coverFile) {
      response.status = 404;
      return;
    }
    try {
      response.set_content(readText(*campaign->coverFile),
                           contentTypeFor(*campaign->coverFile).c_str());
    } catch (const std::exception&) {
      response.status = 404;
    }
  }

  // The handlers capture this, so the Impl must outlive the server's threads. In the patterns,
  // [^/]+ keeps the slug to a single path segment, which the handlers read as matches[1].
  void install(httplib::Server& target) {
    target.Get("/api/campaigns", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(json::serialize(catalog()), "application/json");
    });
    target.Get(R"(/api/campaigns/([^/]+)/download)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 servePackage(request, response);
               });
    target.Get(R"(/api/campaigns/([^/]+)/chapters/1/download)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 servePackage(request, response);
               });
    target.Get(R"(/api/campaigns/([^/]+)/cover)",
               [this](const httplib::Request& request, httplib::Response& response) {
                 serveCover(request, response);
               });
    target.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      // Covers both unmatched paths and the 404s set by the handlers; other error statuses keep
      // the body they have.
      if (response.status == 404) response.set_content("Not found\n", "text/plain");
    });
    target.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
      write(request.method + " " + printable(request.path) + " " + std::to_string(response.status) +
            " (" + std::to_string(response.body.size()) + " bytes)");
    });
  }
};

DevCampaignServer::DevCampaignServer(std::filesystem::path root, Logger log)
    : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(root);
  impl_->log = std::move(log);
}

DevCampaignServer::~DevCampaignServer() {
  // Needed before the members go: the serving thread uses the Impl, and destroying a joinable
  // std::thread would terminate the program.
  stop();
}

int DevCampaignServer::start(const std::string& host, int port) {
  // Tells the waiting loop below that serving has ended, without taking stateMutex. It is shared
  // because the thread usually outlives this call.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  httplib::Server* serving = nullptr;
  int bound = -1;
  {
    std::lock_guard lock(impl_->stateMutex);
    // If listening ended by itself, running is false but the thread is still joinable; stop() must
    // then be called before a new start().
    if (impl_->running || impl_->thread.joinable()) {
      throw std::runtime_error("The campaign server is already running");
    }
    auto server = std::make_unique<httplib::Server>();
    impl_->install(*server);
    if (port == 0) {
      bound = server->bind_to_any_port(host);
    } else if (server->bind_to_port(host, port)) {
      bound = port;
    }
    // Thrown before any member is set, so after a failed bind start() can be called again, for
    // instance with another port.
    if (bound <= 0) {
      throw std::runtime_error("Cannot listen on " + host + ":" + std::to_string(port));
    }
    impl_->server = std::move(server);
    impl_->stopping = false;
    impl_->host = host;
    impl_->port = bound;
    impl_->running = true;
    serving = impl_->server.get();
    Impl* impl = impl_.get();
    // The raw pointers stay valid because stop() joins this thread before it resets the server.
    impl_->thread = std::thread([serving, impl, finished] {
      serving->listen_after_bind();
      {
        std::lock_guard stateLock(impl->stateMutex);
        impl->running = false;
      }
      finished->store(true);
      impl->stopped.notify_all();
    });
  }
  // Wait until the server accepts connections, so that a stop() right after
  // start() cannot be missed.
  bool servingStarted = false;
  while (!(servingStarted = serving->is_running()) && !finished->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!servingStarted) {
    // Called outside the locked block, since stop() takes stateMutex itself. It joins the ended
    // thread, so start() can be tried again.
    stop();
    throw std::runtime_error("Cannot serve on " + host + ":" + std::to_string(bound));
  }
  return bound;
}

void DevCampaignServer::stop() {
  std::thread thread;
  {
    std::lock_guard lock(impl_->stateMutex);
    // Set before the server is told to stop, so that rate-limited sends give up early.
    impl_->stopping = true;
    if (impl_->server) impl_->server->stop();
    // Moved out so that the join happens without the lock: the serving thread needs stateMutex to
    // clear running, and joining while holding it would deadlock.
    thread = std::move(impl_->thread);
  }
  if (thread.joinable()) thread.join();
  std::lock_guard lock(impl_->stateMutex);
  impl_->server.reset();
}

void DevCampaignServer::wait() {
  std::unique_lock lock(impl_->stateMutex);
  // The predicate makes this return at once if the server is not running and ignores spurious
  // wakeups. The thread itself is still left for stop() to join.
  impl_->stopped.wait(lock, [this] { return !impl_->running; });
}

bool DevCampaignServer::isRunning() const {
  std::lock_guard lock(impl_->stateMutex);
  return impl_->running;
}

int DevCampaignServer::port() const {
  // Keeps the last bound port after stop(), until the next start() replaces it.
  return impl_->port;
}

std::string DevCampaignServer::baseUrl() const {
  std::lock_guard lock(impl_->stateMutex);
  return "http://" + impl_->host + ":" + std::to_string(impl_->port.load());
}

void DevCampaignServer::setPackageRate(std::uint64_t bytesPerSecond) {
  impl_->packageRate = bytesPerSecond;
}

const std::filesystem::path& DevCampaignServer::root() const {
  return impl_->root;
}

json::array DevCampaignServer::catalog() const {
  // Works without a started server, and shares the package cache with the request handlers.
  return impl_->catalog();
}

}  // namespace tavrune
