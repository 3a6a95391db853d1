/*
 * Keeps two server base addresses and an atomic flag that picks one, and builds full addresses
 * from the chosen one. Trailing slashes are stripped at construction, which resolveAssetUrl relies
 * on when it joins base and path. The flag is read afresh on each call, so text built earlier
 * keeps its old server.
 */
#include "services/api_config.h"

#include <cstdlib>
#include <utility>

namespace tavrune {

namespace {

std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string productionFromEnvironment() {
  const char* configured = std::getenv(ApiConfig::kProductionServerVariable);
  if (configured != nullptr && *configured != '\0') return configured;
  return std::string(ApiConfig::kDefaultProductionBaseUrl);
}

}  // namespace

ApiConfig::ApiConfig() : ApiConfig(productionFromEnvironment(), std::string(kDevelopmentBaseUrl)) {}

ApiConfig::ApiConfig(std::string productionBaseUrl, std::string developmentBaseUrl)
    : productionBaseUrl_(withoutTrailingSlash(std::move(productionBaseUrl))),
      developmentBaseUrl_(withoutTrailingSlash(std::move(developmentBaseUrl))) {}

// Written out because std::atomic cannot be copied; the flag's value is loaded instead.
ApiConfig::ApiConfig(const ApiConfig& other)
    : productionBaseUrl_(other.productionBaseUrl_),
      developmentBaseUrl_(other.developmentBaseUrl_),
      useProduction_(other.useProduction()) {}

ApiConfig& ApiConfig::operator=(const ApiConfig& other) {
  if (this != &other) {
    productionBaseUrl_ = other.productionBaseUrl_;
    developmentBaseUrl_ = other.developmentBaseUrl_;
    setUseProduction(other.useProduction());
  }
  return *this;
}

const std::string& ApiConfig::baseUrl() const {
  return useProduction() ? productionBaseUrl_ : developmentBaseUrl_;
}

std::string ApiConfig::resolveAssetUrl(std::string_view url) const {
  if (isAbsoluteAddress(url)) return std::string(url);
  std::string resolved = baseUrl();
  // "img/a.png" and "/img/a.png" give the same address, and empty text gives the base plus "/".
  if (url.empty() || url.front() != '/') resolved += '/';
  resolved += url;
  return resolved;
}

bool ApiConfig::isAbsoluteAddress(std::string_view text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

std::string percentEncodePathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // The bytes must be unsigned, or those above 0x7F could index kHex negatively. "é" is C3 A9 in
  // UTF-8 and becomes "%C3%A9".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

}  // namespace tavrune
