#pragma once

// The campaign server in use for the whole run: production or the
// development server on this machine. The store's server chip flips it; it is
// never saved. Store sessions take a snapshot of the configuration for each
// request, so a flip never changes a request already under way.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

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
  CampaignServerProvider(Environment environment, ApiConfig config, QObject* parent = nullptr);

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

 signals:
  void serverChanged();

 private:
  Environment environment_;
  ApiConfig config_;
};

}  // namespace tavrune
