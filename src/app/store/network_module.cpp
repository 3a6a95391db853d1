/*
 * Finds, loads and checks the network module, then keeps the one client it creates. The checks run
 * from cheapest to most committing: path, file, load, symbols, build stamp, and only then
 * creation. Each failure throws a text meant for the user.
 */
#include "app/store/network_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "network/network_module_abi.h"
#include "platform/platform.h"

namespace tavrune {

namespace {

[[noreturn]] void fail(const QString& text) {
  throw NetworkModuleError(text.toStdString());
}

QString unavailable() {
  return QStringLiteral("The campaign store is unavailable: ");
}

}  // namespace

// An empty folder keeps the path empty rather than yielding a bare file name, and client() then
// reports the folder as unknown.
NetworkModule::NetworkModule(const QString& folder)
    : path_(folder.isEmpty() ? QString() : QDir(folder).filePath(fileName())) {}

QString NetworkModule::programFolder() {
  return QString::fromStdString(platform::programFolder().string());
}

QString NetworkModule::fileName() {
  return QString::fromUtf8(network_module::kFileName);
}

std::shared_ptr<const CampaignServerClient> NetworkModule::client() {
  // Held for the whole load, so when several requests come first together, one loads the module
  // and the others wait and share its client.
  std::lock_guard lock(mutex_);
  if (client_) return client_;

  // A relative path would depend on the working folder, which need not be the program's.
  if (path_.isEmpty() || QDir::isRelativePath(path_)) {
    fail(unavailable() + QStringLiteral("the program's folder is unknown, so its network module "
                                        "cannot be found."));
  }
  if (!QFileInfo::exists(path_)) {
    fail(unavailable() + QStringLiteral("its network module %1 is missing. Reinstall Tavrune to "
                                        "use the store.")
                             .arg(QDir::toNativeSeparators(path_)));
  }
  // Every symbol is bound now, so a module that does not fit fails here with
  // a message instead of later in the middle of a request. The module is
  // never unloaded: its client lives until the program ends.
  QLibrary library(path_);
  // Destroying this local QLibrary does not unload the module; only an explicit unload() would.
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!library.load()) {
    fail(unavailable() + QStringLiteral("its network module could not be loaded (%1).")
                             .arg(library.errorString()));
  }
  const auto stamp =
      reinterpret_cast<network_module::StampFunction>(library.resolve(network_module::kStampSymbol));
  const auto create = reinterpret_cast<network_module::CreateFunction>(
      library.resolve(network_module::kCreateSymbol));
  if (stamp == nullptr || create == nullptr) {
    fail(unavailable() + QStringLiteral("%1 is not a network module of Tavrune.")
                             .arg(QDir::toNativeSeparators(path_)));
  }
  const QString theirs = QString::fromUtf8(stamp());
  const QString ours = QString::fromUtf8(network_module::kBuildStamp);
  // Compared before create() is called, because the client is a C++ object used across the module
  // boundary and both sides must agree on its layout.
  if (theirs != ours) {
    fail(unavailable() + QStringLiteral("its network module %1 belongs to another build (%2; this "
                                        "program is %3). Reinstall Tavrune to use the store.")
                             .arg(QDir::toNativeSeparators(path_), theirs, ours));
  }
  CampaignServerClient* made = create();
  if (made == nullptr) {
    fail(unavailable() + QStringLiteral("its network module could not start."));
  }
  // Set only after every check has passed, so a failure leaves client_ null and the next call
  // starts over.
  client_ = std::shared_ptr<const CampaignServerClient>(made);
  return client_;
}

CampaignServerClientSource NetworkModule::source(const QString& folder) {
  // The returned function shares ownership of the module, so all its copies use the same mutex and
  // client.
  auto module = std::make_shared<NetworkModule>(folder.isEmpty() ? programFolder() : folder);
  return [module] { return module->client(); };
}

}  // namespace tavrune
