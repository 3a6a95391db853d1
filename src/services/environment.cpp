#include "services/environment.h"

#include "models/json_helpers.h"
#include "platform/platform.h"

namespace tavrune {

std::string Environment::timeStamp() const {
  return tavrune::timeStamp(clock ? clock() : std::chrono::system_clock::now());
}

std::filesystem::path platformDocumentsDir() {
  if (auto configured = platform::environmentPath("TAVRUNE_DOCUMENTS_DIR")) return *configured;
  return platform::documentsFolder();
}

}  // namespace tavrune
