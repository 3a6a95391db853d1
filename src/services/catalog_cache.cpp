#include "services/catalog_cache.h"

#include <cstdint>
#include <system_error>

#include "models/json_helpers.h"
#include "services/atomic_file.h"
#include "services/sha256.h"

namespace tavrune {

namespace {

constexpr std::string_view kLogPrefix = "[CampaignStorageService] ";

// A validator goes back to the server as a header value: one that holds a
// control character is not used.
bool isUsableValidator(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> KeptCatalog::conditionalHeaders() const {
  std::vector<std::pair<std::string, std::string>> headers;
  if (!etag.empty()) headers.emplace_back("If-None-Match", etag);
  if (!lastModified.empty()) headers.emplace_back("If-Modified-Since", lastModified);
  return headers;
}

CatalogCache::CatalogCache(const Environment& environment, std::string address)
    : environment_(environment), address_(std::move(address)) {
  if (!environment_.documentsDir.empty()) {
    // Named after the address, so each server keeps its own copy.
    file_ = environment_.documentsDir / "Tavrune" / "cache" /
            ("catalog-" + sha256Hex(address_).substr(0, 32) + ".json");
  }
}

// The kept file: one line of JSON with the address, the validators and the
// body's length, then the body exactly as it arrived (not escaped into the
// JSON, so that reading it back costs no second parse).
std::optional<KeptCatalog> CatalogCache::load() const {
  if (!file_) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::exists(*file_, error)) return std::nullopt;
  try {
    std::string text = readWholeFile(*file_);
    const auto lineEnd = text.find('\n');
    if (lineEnd == std::string::npos) throw std::runtime_error("it has no header line");
    const json::object header = parseJsonObject(std::string_view(text).substr(0, lineEnd));
    // The file names a hash of the address: the address inside settles it.
    if (readStrictText(header, "address", "") != address_) {
      throw std::runtime_error("it belongs to another address");
    }
    const json::value* length = member(header, "body_bytes");
    if (length == nullptr || !length->is_int64() ||
        static_cast<std::uint64_t>(length->as_int64()) != text.size() - lineEnd - 1) {
      throw std::runtime_error("its body is not whole");
    }
    KeptCatalog kept;
    kept.etag = readStrictText(header, "etag", "");
    kept.lastModified = readStrictText(header, "last_modified", "");
    if ((kept.etag.empty() && kept.lastModified.empty()) || !isUsableValidator(kept.etag) ||
        !isUsableValidator(kept.lastModified)) {
      throw std::runtime_error("it has no usable validator");
    }
    text.erase(0, lineEnd + 1);
    kept.body = std::move(text);
    return kept;
  } catch (const std::exception& failure) {
    environment_.debug(std::string(kLogPrefix) + "Ignoring the kept catalogue " + file_->string() +
                       ": " + failure.what());
  }
  return std::nullopt;
}

void CatalogCache::store(const KeptCatalog& reply) const {
  if (!file_) return;
  const bool usable = (!reply.etag.empty() || !reply.lastModified.empty()) &&
                      isUsableValidator(reply.etag) && isUsableValidator(reply.lastModified);
  if (!usable) {
    remove();
    return;
  }
  try {
    json::object header;
    header["address"] = address_;
    header["etag"] = reply.etag;
    header["last_modified"] = reply.lastModified;
    header["body_bytes"] = static_cast<std::int64_t>(reply.body.size());
    std::string text = json::serialize(header);
    text += '\n';
    text += reply.body;
    std::filesystem::create_directories(file_->parent_path());
    // Replaced whole, but not flushed to disk: a copy lost in a crash only
    // costs one full download.
    writeFileAtomically(*file_, text, AtomicWriteHooks{.durable = false});
  } catch (const std::exception& failure) {
    environment_.debug(std::string(kLogPrefix) + "Could not keep the catalogue in " +
                       file_->string() + ": " + failure.what());
  }
}

void CatalogCache::remove() const {
  if (!file_) return;
  std::error_code error;
  std::filesystem::remove(*file_, error);
  if (error) {
    environment_.debug(std::string(kLogPrefix) + "Could not remove the kept catalogue " +
                       file_->string() + ": " + error.message());
  }
}

}  // namespace tavrune
