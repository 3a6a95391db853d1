#include "services/environment.h"

#include <system_error>

#include "models/json_helpers.h"
#include "platform/platform.h"

namespace tavrune {

std::string Environment::timeStamp() const {
  return tavrune::timeStamp(clock ? clock() : std::chrono::system_clock::now());
}

std::filesystem::path platformDocumentsDir() {
  if (auto configured = platform::environmentPath("TAVRUNE_DOCUMENTS_DIR")) {
    // A relative folder is taken from where the program starts, once, so
    // that every path built on it names the same file for the whole run.
    if (configured->is_absolute()) return *configured;
    std::error_code error;
    auto absolute = std::filesystem::absolute(*configured, error);
    return error ? *configured : absolute;
  }
  return platform::documentsFolder();
}

}  // namespace tavrune
