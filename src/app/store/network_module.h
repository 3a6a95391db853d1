#pragma once

// The network module seen from the window: the code that speaks to the
// campaign server (HTTP and TLS, package decoding) is a module beside the
// program, loaded the first time the store needs it rather than at start-up,
// so that the window's first frame neither loads nor maps those libraries.
//
// client() loads the module on first use, on whatever thread asks (the store
// asks on its network threads, so the user-interface thread never waits for
// it), checks that the module is of this very build and keeps its client for
// the rest of the run. A module that is missing, does not load or belongs to
// another build gives a NetworkModuleError whose text is shown in the store;
// the next call tries again.

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "services/campaign_server_client.h"

namespace tavrune {

class NetworkModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a store session gets the campaign server's client from: called on a
// network thread before each request; throws std::runtime_error (its text for
// the user) when there is none.
using CampaignServerClientSource = std::function<std::shared_ptr<const CampaignServerClient>()>;

class NetworkModule {
 public:
  // The module file in folder (absolute; never resolved against the working folder).
  explicit NetworkModule(const QString& folder);

  // The folder of the running program.
  static QString programFolder();
  // The module's file name ("libtavrune_network.so").
  static QString fileName();
  QString path() const { return path_; }

  // The client, loading the module the first time. Thread-safe.
  std::shared_ptr<const CampaignServerClient> client();

  // A source over one module that is loaded at most once, in folder (the
  // program's folder when empty).
  static CampaignServerClientSource source(const QString& folder = {});

 private:
  QString path_;
  std::mutex mutex_;
  std::shared_ptr<const CampaignServerClient> client_;
};

}  // namespace tavrune
