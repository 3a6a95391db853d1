/*
 * Holds what store requests share: the server configuration, the client source, one stop source
 * and one thread pool. A stop request is final, because a std::stop_source cannot be reset, so
 * tokens handed out afterwards are already stopped.
 */
#include "app/store/campaign_server_provider.h"

#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"

namespace tavrune {

CampaignServerProvider::CampaignServerProvider(Environment environment, ApiConfig config,
                                               CampaignServerClientSource client, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      config_(std::move(config)),
      client_(client ? std::move(client) : NetworkModule::source()) {
  networkPool_.setMaxThreadCount(kNetworkThreads);
  networkPool_.setObjectName(QStringLiteral("CampaignServerNetwork"));
}

CampaignServerProvider::~CampaignServerProvider() {
  // Members go in reverse order of declaration, so networkPool_ is destroyed first and waits while
  // the stop source, client source and configuration still exist.
  stop_.request_stop();
  // The pool's own destructor waits for whatever is still writing files.
}

bool CampaignServerProvider::stopNetworkWork(std::chrono::milliseconds limit) {
  stop_.request_stop();
  return networkPool_.waitForDone(static_cast<int>(limit.count()));
}

CampaignServerProvider* CampaignServerProvider::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<CampaignServerProvider>(engine);
}

void CampaignServerProvider::setUseProduction(bool value) {
  // Setting the value already in use emits nothing.
  if (value == config_.useProduction()) return;
  config_.setUseProduction(value);
  emit serverChanged();
}

QString CampaignServerProvider::baseUrl() const {
  return toQString(config_.baseUrl());
}

QString CampaignServerProvider::addressLabel() const {
  std::string_view address = config_.baseUrl();
  for (std::string_view scheme : {"https://", "http://"}) {
    if (address.starts_with(scheme)) {
      address.remove_prefix(scheme.size());
      break;
    }
  }
  return toQString(address);
}

void CampaignServerProvider::toggleServer() {
  setUseProduction(!config_.useProduction());
}

QString CampaignServerProvider::resolveAssetUrl(const QString& url) const {
  return toQString(config_.resolveAssetUrl(toStdString(url)));
}

}  // namespace tavrune
