#pragma once

// The campaign server in use for the whole run: production or the
// development server on this machine. The store's server chip flips it; it is
// never saved. Store sessions take a snapshot of the configuration for each
// request, so a flip never changes a request already under way.
//
// It also owns the threads that the store's network work runs on (catalogue
// requests, downloads, re-installations). They are apart from Qt's global
// pool, which loads the library and the roster, so requests that stall on a
// slow or silent server never keep the lists from loading.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <chrono>
#include <stop_token>

#include "app/store/network_module.h"
#include "services/api_config.h"
#include "services/environment.h"

class QQmlEngine;
class QJSEngine;

namespace tavrune {

class CampaignServerProvider : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool useProduction READ useProduction WRITE setUseProduction NOTIFY serverChanged)
  // The base address, scheme included ("https://campaigns.example").
  Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY serverChanged)
  // The base address without its leading "http://" or "https://".
  Q_PROPERTY(QString addressLabel READ addressLabel NOTIFY serverChanged)

 public:
  // client gives the campaign server's client to the network threads; when
  // empty, it comes from the network module beside the program, loaded the
  // first time a request needs it.
  CampaignServerProvider(Environment environment, ApiConfig config,
                         CampaignServerClientSource client = {}, QObject* parent = nullptr);
  // Stops the network work and waits for it to end.
  ~CampaignServerProvider() override;

  static CampaignServerProvider* create(QQmlEngine* engine, QJSEngine*);

  bool useProduction() const { return config_.useProduction(); }
  void setUseProduction(bool value);
  QString baseUrl() const;
  QString addressLabel() const;

  // Switches between the production and the development server.
  Q_INVOKABLE void toggleServer();
  // An address of the catalogue made absolute against the server in use.
  Q_INVOKABLE QString resolveAssetUrl(const QString& url) const;

  const Environment& environment() const { return environment_; }
  // A copy of the configuration as it is now, for one request.
  ApiConfig configSnapshot() const { return config_; }

  // Where the requests get their client from (call it on a network thread).
  const CampaignServerClientSource& clientSource() const { return client_; }
  // The pool that store sessions run their requests on.
  QThreadPool& networkPool() { return networkPool_; }
  // Requested by stopNetworkWork: every store session stops its requests.
  std::stop_token stopToken() const { return stop_.get_token(); }
  // Stops every request under way (a download stopped before its package has
  // arrived whole writes nothing; one already writing finishes) and waits up
  // to limit for the network threads to end. False when some still run.
  bool stopNetworkWork(std::chrono::milliseconds limit);

  // Most network requests that run at once; more wait for a thread. Each
  // thread mostly waits on its connection, so this is not tied to the cores.
  static constexpr int kNetworkThreads = 8;

 signals:
  void serverChanged();

 private:
  Environment environment_;
  ApiConfig config_;
  CampaignServerClientSource client_;
  std::stop_source stop_;
  QThreadPool networkPool_;
};

}  // namespace tavrune
