#pragma once

// Which campaign server the program talks to: the production server (HTTPS)
// or a development server on this machine. The choice is made in the store
// and kept until the program ends; it is never saved.

#include <atomic>
#include <string>
#include <string_view>

namespace tavrune {

class ApiConfig {
 public:
  // The development server on this machine (plain HTTP).
  static constexpr std::string_view kDevelopmentBaseUrl = "http://localhost:8005";
  // The production server used when TAVRUNE_CAMPAIGN_SERVER is not set.
  static constexpr std::string_view kDefaultProductionBaseUrl = "https://campaigns.tavrune.app";
  // Environment variable that names the production server's base address.
  static constexpr const char* kProductionServerVariable = "TAVRUNE_CAMPAIGN_SERVER";

  // Production address from TAVRUNE_CAMPAIGN_SERVER when it is set and not
  // empty, else kDefaultProductionBaseUrl; development address kDevelopmentBaseUrl.
  ApiConfig();
  // Explicit addresses (tests, or a front end with its own setting). A
  // trailing "/" is removed so that paths can be appended.
  ApiConfig(std::string productionBaseUrl, std::string developmentBaseUrl);

  ApiConfig(const ApiConfig& other);
  ApiConfig& operator=(const ApiConfig& other);

  // True at start. Safe to read from a worker thread while the UI flips it.
  bool useProduction() const { return useProduction_.load(std::memory_order_relaxed); }
  void setUseProduction(bool value) { useProduction_.store(value, std::memory_order_relaxed); }

  const std::string& productionBaseUrl() const { return productionBaseUrl_; }
  const std::string& developmentBaseUrl() const { return developmentBaseUrl_; }

  // The base address of the server in use.
  const std::string& baseUrl() const;

  // An address beginning with "http://" or "https://" is returned unchanged;
  // any other text gets a leading "/" unless it has one, and baseUrl() in front.
  std::string resolveAssetUrl(std::string_view url) const;

  // True when the text begins with "http://" or "https://".
  static bool isAbsoluteAddress(std::string_view text);

 private:
  std::string productionBaseUrl_;
  std::string developmentBaseUrl_;
  std::atomic<bool> useProduction_{true};
};

// A text made safe as one segment of an address path: every byte other than
// letters, digits and "-._~" written as %XX.
std::string percentEncodePathSegment(std::string_view text);

}  // namespace tavrune
