#pragma once

// The state of one open campaign store: the server's catalogue as a list
// model, the installed versions, the installation started from a row (with
// its download progress and cancellation) and the silent re-installation of
// installed campaigns whose version differs from the server's. Every request
// runs on the server provider's network threads, through the provider's
// client (the network module, loaded by the run's first request; when it
// cannot be used, catalogError says why); its result is applied on the
// user-interface thread only while this object (the open sheet) still exists.
// When the sheet closes (this object goes) or the program quits, every
// request of the session stops: a download or re-installation that has not
// received its whole package writes nothing, so the installed campaign stays
// as it was.

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/store/campaign_server_provider.h"
#include "models/json_helpers.h"
#include "services/campaign_catalog.h"
#include "services/download_progress.h"

namespace tavrune {

class CampaignStoreSession : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(
      tavrune::CampaignServerProvider* server READ server WRITE setServer NOTIFY serverChanged)
  // A catalogue request is under way (the catalogue area shows its progress circle).
  Q_PROPERTY(bool catalogLoading READ catalogLoading NOTIFY catalogChanged)
  Q_PROPERTY(int count READ count NOTIFY catalogChanged)
  // Why the last catalogue request could not be made at all (the store's
  // network module is missing or unusable), for the empty catalogue's
  // notice; "" otherwise, a server that fails or sends nothing included.
  Q_PROPERTY(QString catalogError READ catalogError NOTIFY catalogChanged)
  // An installation started from a row is running; every "Install" is disabled.
  Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
  // Download progress of that installation: the share received (0 to 1), or
  // -1 while the server has not said how large the package is.
  Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
  // "1.2 MB of 3.4 MB (35%)", "" before the first bytes.
  Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
  // Silent re-installations still running.
  Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
  Q_PROPERTY(bool installedVersionsLoaded READ installedVersionsLoaded NOTIFY rowsRefreshed)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    SlugRole,
    TitleRole,
    BylineRole,
    DescriptionRole,
    CoverUrlRole,
    InstalledRole,  // installed and current: the row shows "Installed"
    BusyRole,       // this row's campaign is being installed
  };
  Q_ENUM(Role)

  explicit CampaignStoreSession(QObject* parent = nullptr);
  // Stops every request of the session.
  ~CampaignStoreSession() override;

  CampaignServerProvider* server() const { return server_; }
  void setServer(CampaignServerProvider* server);

  bool catalogLoading() const { return catalogLoading_; }
  int count() const { return static_cast<int>(catalog_.size()); }
  QString catalogError() const { return catalogError_; }
  bool installing() const { return installing_; }
  double progressFraction() const;
  QString progressText() const;
  bool syncing() const { return syncsRunning_ > 0; }
  bool installedVersionsLoaded() const { return installedLoaded_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // A new catalogue request (followed by the silent re-installation of the
  // catalogue it brings) and a new listing of the installed versions.
  Q_INVOKABLE void refresh();
  // Only a new catalogue request.
  Q_INVOKABLE void retry();
  // Switches the server for the whole run, then refresh().
  Q_INVOKABLE void toggleServer();
  // Installs the campaign of a row into the folder named by its id (else its
  // slug). Ignored while an installation runs.
  Q_INVOKABLE void install(int row);
  // Stops the running installation while it downloads (at once, even when
  // the server sends nothing); nothing is written.
  Q_INVOKABLE void cancelInstall();

 signals:
  void serverChanged();
  void catalogChanged();
  void installingChanged();
  void progressChanged();
  void syncingChanged();
  // The rows' installed state was computed again from a new listing.
  void rowsRefreshed();
  void installSucceeded();
  // error is the failure's text, for "Error: {error}".
  void installFailed(const QString& error);
  void installCancelled();
  // A silent re-installation pass ended; reinstalled when at least one succeeded.
  void syncFinished(bool reinstalled);

 private:
  struct InstallTicket;
  // Passes the server's stop (the program quits) on to this session's.
  struct ForwardStop {
    std::stop_source target;
    void operator()() { target.request_stop(); }
  };

  void requestCatalog(bool thenSync);
  void loadInstalledVersions();
  void startAutoSync(std::vector<json::object> catalog);
  void finishInstall();
  void rowsChanged();

  QPointer<CampaignServerProvider> server_;
  // Requested when this object goes or the server stops its network work.
  std::stop_source stop_;
  std::optional<std::stop_callback<ForwardStop>> serverStop_;
  std::vector<json::object> catalog_;
  int catalogGeneration_ = 0;
  bool catalogLoading_ = false;
  QString catalogError_;
  InstalledVersions installed_;
  bool installedLoaded_ = false;
  int installedGeneration_ = 0;

  bool installing_ = false;
  // The row key and slug of the entry being installed.
  std::string installingKey_;
  std::optional<std::string> installingSlug_;
  std::shared_ptr<InstallTicket> ticket_;
  DownloadProgress progress_;
  bool progressKnown_ = false;

  int syncsRunning_ = 0;
};

}  // namespace tavrune
