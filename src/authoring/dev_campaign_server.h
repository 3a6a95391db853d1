#pragma once

// A development campaign server: serves every campaign folder below a root
// folder (each holding "campaign.json") the way the campaign server does, so
// the store can be tried without the production server.
//
//   GET /api/campaigns                                 the catalogue (JSON array)
//   GET /api/campaigns/{slug}/download                 the campaign's package (ZIP)
//   GET /api/campaigns/{slug}/chapters/1/download      the same package
//   GET /api/campaigns/{slug}/cover                    the cover picture
//
// The slug is the campaign's folder name. Packages are built from the folders
// on demand (and rebuilt when a file changes), so edits show at the next
// request. Every other path answers 404. Only files inside a campaign folder
// are ever read; symbolic links are not followed. Plain HTTP only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "models/json_helpers.h"

namespace tavrune {

class DevCampaignServer {
 public:
  static constexpr int kDefaultPort = 8005;
  // Receives one line per request ("GET /api/campaigns 200 (1234 bytes)") and
  // one per campaign folder that cannot be read. May be called from any of
  // the server's threads, one call at a time.
  using Logger = std::function<void(std::string_view line)>;

  explicit DevCampaignServer(std::filesystem::path root, Logger log = {});
  ~DevCampaignServer();  // stops the server
  DevCampaignServer(const DevCampaignServer&) = delete;
  DevCampaignServer& operator=(const DevCampaignServer&) = delete;

  // Binds host:port (port 0 picks a free port) and serves on background
  // threads. Returns the bound port. Throws std::runtime_error when the
  // address cannot be bound or the server is already running.
  int start(const std::string& host = "127.0.0.1", int port = kDefaultPort);
  // Stops serving and waits for the server's threads. Does nothing when not running.
  void stop();
  // Blocks until the server has stopped (by stop() from another thread).
  void wait();

  bool isRunning() const;
  // The bound port, 0 before start().
  int port() const;
  // "http://{host}:{port}".
  std::string baseUrl() const;
  const std::filesystem::path& root() const;

  // Sends each package at about this many bytes per second, with its length
  // announced, so that download progress can be watched; 0 (the default)
  // sends at full speed. Takes effect from the next request.
  void setPackageRate(std::uint64_t bytesPerSecond);

  // The catalogue as GET /api/campaigns serves it, built from the folders now.
  json::array catalog() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A byte count as a store row shows it: "812 B", "4.2 KB", "13.0 MB", "1.1 GB".
std::string formatPackageSize(std::uint64_t bytes);

}  // namespace tavrune
