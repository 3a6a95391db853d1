#pragma once

// The last catalogue a server sent, kept with its validators (ETag,
// Last-Modified) so that the next request can be conditional and a
// "304 Not Modified" reply answered from the kept copy. One file per
// catalogue address in {documents}/Tavrune/cache; a cache only: losing or
// spoiling it costs one full download, never a wrong catalogue.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/environment.h"

namespace tavrune {

// A kept catalogue reply.
struct KeptCatalog {
  std::string etag;          // "" when the server sent none
  std::string lastModified;  // "" when the server sent none
  std::string body;          // the reply body exactly as it arrived

  // The headers that make a request conditional on this copy.
  std::vector<std::pair<std::string, std::string>> conditionalHeaders() const;
};

class CatalogCache {
 public:
  // The cache of the catalogue at address (the whole request address). Without
  // a documents folder nothing is kept.
  CatalogCache(const Environment& environment, std::string address);

  // The kept copy for this address, or none. A file that cannot be read or is
  // not a kept catalogue of this address is ignored with one log line.
  std::optional<KeptCatalog> load() const;

  // Keeps a reply: with at least one validator it replaces the kept copy,
  // without any it removes the kept copy (such a server cannot answer 304).
  // Failures are logged and otherwise ignored.
  void store(const KeptCatalog& reply) const;

  // Forgets the kept copy (for instance one whose body turned out unreadable).
  void remove() const;

  // The file of this address, or none without a documents folder.
  const std::optional<std::filesystem::path>& file() const { return file_; }

 private:
  Environment environment_;
  std::string address_;
  std::optional<std::filesystem::path> file_;
};

}  // namespace tavrune
