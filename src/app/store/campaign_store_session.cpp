/*
 * Runs a store's requests on background threads and applies their results to a list model in
 * completion handlers. Workers get copies of what they need, so the session's members are changed
 * only by its own methods and by calls handed back to the user-interface thread. Generation
 * counters drop catalogue and version results that a newer request has replaced, and a ticket ties
 * progress reports to one installation. A finished installation, or a sync that reinstalled
 * something, leads to a new listing of installed versions.
 */
#include "app/store/campaign_store_session.h"

#include <chrono>

#include "app/support/background.h"
#include "app/support/record_maps.h"
#include "services/campaign_network.h"
#include "services/campaign_server_client.h"
#include "services/campaign_storage_service.h"

namespace tavrune {

// What the worker of one installation shares with the session: the request to
// stop ("Cancel", or the whole session stopping), and the pacing of progress
// reports (at most one every 50 ms reaches the user-interface thread, plus the
// last one).
struct CampaignStoreSession::InstallTicket {
  // Requested from the user-interface thread by cancelInstall or through the session's own stop;
  // std::stop_source allows this while the worker reads its token.
  std::stop_source stop;
  // Touched only by the worker thread.
  std::chrono::steady_clock::time_point lastReport{};

  // Decides whether a report is passed on and, if so, restarts the 50 ms wait. After a report at 0
  // ms, one at 20 ms is dropped and one at 60 ms passes; a report with received at or above total
  // passes whatever the time. Without a total, the pacing alone decides.
  bool due(std::uint64_t received, std::optional<std::uint64_t> total) {
    const auto now = std::chrono::steady_clock::now();
    const bool complete = total && received >= *total;
    if (!complete && now - lastReport < std::chrono::milliseconds(50)) return false;
    lastReport = now;
    return true;
  }
};

CampaignStoreSession::CampaignStoreSession(QObject* parent) : QAbstractListModel(parent) {}

CampaignStoreSession::~CampaignStoreSession() {
  stop_.request_stop();
}

// The old callback is removed first, so a former server can no longer stop this session.
// ForwardStop holds a copy of stop_, which shares its stop state. If the new server has already
// been stopped, the callback runs inside emplace and stops this session at once.
void CampaignStoreSession::setServer(CampaignServerProvider* server) {
  if (server_ == server) return;
  server_ = server;
  serverStop_.reset();
  if (server_) serverStop_.emplace(server_->stopToken(), ForwardStop{stop_});
  emit serverChanged();
}

double CampaignStoreSession::progressFraction() const {
  return progress_.fraction().value_or(-1.0);
}

QString CampaignStoreSession::progressText() const {
  return progressKnown_ ? toQString(progress_.describe()) : QString();
}

int CampaignStoreSession::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : count();
}

QVariant CampaignStoreSession::data(const QModelIndex& index, int role) const {
  // Refuses stale or foreign indexes, so the row is in range for at() below.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const json::object& entry = catalog_.at(static_cast<std::size_t>(index.row()));
  // Gives nullopt for a missing or non-string value, which keeps it distinct from an empty string
  // when slugs are compared for BusyRole.
  const auto text = [&](std::string_view key) -> std::optional<std::string> {
    const json::value* value = member(entry, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return std::string(value->get_string());
  };
  switch (role) {
    case KeyRole:
      return toQString(catalogRowKey(entry));
    case SlugRole:
      return toQString(text("slug").value_or(""));
    case TitleRole:
    case Qt::DisplayRole:
      return toQString(catalogTitle(entry));
    case BylineRole:
      return toQString(catalogByline(entry));
    case DescriptionRole:
      return toQString(catalogDescription(entry));
    case CoverUrlRole: {
      const auto cover = text("cover_url");
      if (!cover || !server_) return QString();
      return toQString(server_->configSnapshot().resolveAssetUrl(*cover));
    }
    case InstalledRole:
      return isInstalledAndCurrent(entry, installed_);
    case BusyRole:
      // Key and slug must both match, so entries that share only a row key are not all shown as
      // busy.
      return installing_ && catalogRowKey(entry) == installingKey_ &&
             text("slug") == installingSlug_;
    default:
      return {};
  }
}

QHash<int, QByteArray> CampaignStoreSession::roleNames() const {
  return {{KeyRole, "key"},
          {SlugRole, "slug"},
          {TitleRole, "title"},
          {BylineRole, "byline"},
          {DescriptionRole, "description"},
          {CoverUrlRole, "coverUrl"},
          {InstalledRole, "installedAndCurrent"},
          {BusyRole, "busy"}};
}

void CampaignStoreSession::rowsChanged() {
  // With no rows, count() - 1 would be -1 and give an invalid index. Only these two roles are
  // announced, since the others come from the catalogue, whose replacement resets the whole model.
  if (!catalog_.empty()) {
    emit dataChanged(index(0), index(count() - 1), {InstalledRole, BusyRole});
  }
}

void CampaignStoreSession::refresh() {
  requestCatalog(true);
  loadInstalledVersions();
}

void CampaignStoreSession::retry() {
  requestCatalog(false);
}

void CampaignStoreSession::toggleServer() {
  if (!server_) return;
  server_->toggleServer();
  refresh();
}

// Each call takes a new generation, and only the newest result reaches the model. If request 1
// ends after request 2 has started, its result is not shown and catalogLoading_ stays true until
// request 2 ends. With thenSync, a catalogue that arrives also starts a re-installation pass.
void CampaignStoreSession::requestCatalog(bool thenSync) {
  if (!server_) return;
  const int generation = ++catalogGeneration_;
  if (!catalogLoading_) {
    catalogLoading_ = true;
    emit catalogChanged();
  }
  runInBackground(
      server_->networkPool(), this,
      [environment = server_->environment(), config = server_->configSnapshot(),
       client = server_->clientSource(), stop = stop_.get_token()] {
        // The first request of the run loads the network module here, off
        // the user-interface thread; a module that cannot be used throws the
        // text the store shows.
        return client()->fetchRemoteCatalog(environment, config, campaign_server::kCatalogTimeout,
                                            stop);
      },
      [this, generation, thenSync](BackgroundResult<std::vector<json::object>> result) {
        // Stays empty when the request fails, so the rows of an earlier catalogue are cleared and
        // the error text takes their place.
        std::vector<json::object> catalog;
        if (result.value) {
          catalog = std::move(*result.value);
        } else if (server_) {
          server_->environment().debug("[CampaignStore] " + result.error.toStdString());
        }
        // The re-installation follows every catalogue it was asked for, even
        // one that a newer request has replaced on screen.
        if (thenSync && result.value) startAutoSync(catalog);
        // The sync above got its own copy, so the catalogue can still be moved into the model
        // here.
        if (generation != catalogGeneration_) return;
        // Rows, loading flag and error all change before catalogChanged, so its listeners see them
        // agree.
        beginResetModel();
        catalog_ = std::move(catalog);
        catalogLoading_ = false;
        catalogError_ = result.error;
        endResetModel();
        emit catalogChanged();
      });
}

// Reads the installed campaigns from storage without using the network pool. A failed or outdated
// listing leaves installed_ as it was, so the rows keep their last known state.
void CampaignStoreSession::loadInstalledVersions() {
  if (!server_) return;
  const int generation = ++installedGeneration_;
  runInBackground(
      this,
      [environment = server_->environment()] {
        return installedVersions(CampaignStorageService(environment).loadAllInstalledCampaigns());
      },
      [this, generation](BackgroundResult<InstalledVersions> result) {
        if (generation != installedGeneration_ || !result.value) return;
        installed_ = std::move(*result.value);
        installedLoaded_ = true;
        rowsChanged();
        emit rowsRefreshed();
      });
}

void CampaignStoreSession::startAutoSync(std::vector<json::object> catalog) {
  if (!server_) return;
  // Passes can overlap, so they are counted and the signal marks only the edges: going 0, 1, 2, 1,
  // 0 emits at the first step and at the last.
  ++syncsRunning_;
  if (syncsRunning_ == 1) emit syncingChanged();
  runInBackground(
      server_->networkPool(), this,
      [environment = server_->environment(), config = server_->configSnapshot(),
       client = server_->clientSource(), catalog = std::move(catalog), stop = stop_.get_token()] {
        // The installed campaigns are listed again on the worker, so the comparison does not
        // depend on whether installed_ has been loaded yet.
        return autoSyncDivergentCampaigns(
            catalog, CampaignStorageService(environment).loadAllInstalledCampaigns(),
            [&](const DivergentCampaign& campaign) {
              // Once the session stops, each one left ends at once, unwritten.
              return client()->reinstallCampaign(environment, config, campaign.folderName,
                                                 campaign.downloadUrl, {}, campaign.sha256, stop);
            });
      },
      [this](BackgroundResult<bool> result) {
        // A pass that failed has no value and counts as nothing reinstalled.
        const bool reinstalled = result.value.value_or(false);
        if (reinstalled) loadInstalledVersions();
        --syncsRunning_;
        if (syncsRunning_ == 0) emit syncingChanged();
        emit syncFinished(reinstalled);
      });
}

void CampaignStoreSession::install(int row) {
  if (installing_ || !server_ || row < 0 || row >= count()) return;
  const json::object& entry = catalog_.at(static_cast<std::size_t>(row));
  CatalogInstallRequest request;
  // The request is built before any state changes, so an unusable entry reports its error and
  // leaves the session idle.
  try {
    request = installRequestFor(entry);
  } catch (const std::exception& error) {
    emit installFailed(QString::fromUtf8(error.what()));
    return;
  }

  installing_ = true;
  installingKey_ = catalogRowKey(entry);
  installingSlug_ = request.slug;
  progress_ = {};
  progressKnown_ = false;
  // A new ticket for each installation: its address tells this installation's progress reports
  // from those of an earlier one.
  auto ticket = std::make_shared<InstallTicket>();
  ticket_ = ticket;
  emit installingChanged();
  emit progressChanged();
  rowsChanged();

  // The worker must not use session directly, as the sheet may close meanwhile. It only passes the
  // pointer on to the posted call, together with this guard.
  QPointer<QObject> guard(this);
  runInBackground(
      server_->networkPool(), this,
      [environment = server_->environment(), config = server_->configSnapshot(),
       client = server_->clientSource(), request, ticket, guard, session = this,
       sessionStop = stop_.get_token()] {
        // The whole session stopping stops the installation too.
        const std::stop_callback followSession(sessionStop, ForwardStop{ticket->stop});
        // followSession stays registered until this call has returned. If the session was already
        // stopped, the ticket is stopped before the download begins.
        const InstallOutcome outcome = client()->downloadAndInstallCampaign(
            environment, config, request.folderName, request.downloadUrl,
            [&](std::uint64_t received, std::optional<std::uint64_t> total) {
              if (ticket->due(received, total)) {
                postToUiThread(guard, [session, ticket, received, total] {
                  // A report can still be queued when finishInstall has dropped the ticket;
                  // applying it would bring back progress that was just cleared.
                  if (session->ticket_ != ticket) return;
                  session->progress_ = {received, total};
                  session->progressKnown_ = true;
                  emit session->progressChanged();
                });
              }
              // Cancelling goes through the ticket's stop token, not through this result.
              return true;
            },
            request.sha256, ticket->stop.get_token());
        return outcome == InstallOutcome::Installed;
      },
      [this](BackgroundResult<bool> result) {
        // Closing the sheet on success may delete this object.
        QPointer<CampaignStoreSession> self(this);
        // Three endings: true means installed, false means the client returned another outcome,
        // and no value means the worker threw.
        if (result.value && *result.value) {
          emit installSucceeded();
        } else if (result.value) {
          emit installCancelled();
        } else {
          emit installFailed(result.error);
        }
        // Runs after the signal, so its handlers still see installing as true.
        if (self) finishInstall();
      });
}

void CampaignStoreSession::cancelInstall() {
  // Only asks for the stop: installing_ stays true until the worker's result arrives, so no second
  // installation can start before then.
  if (ticket_) ticket_->stop.request_stop();
}

// Clears all installation state before the first signal, so listeners see an idle session. The
// versions are listed again after a failure or cancellation too.
void CampaignStoreSession::finishInstall() {
  installing_ = false;
  installingKey_.clear();
  installingSlug_.reset();
  ticket_.reset();
  progress_ = {};
  progressKnown_ = false;
  emit installingChanged();
  emit progressChanged();
  rowsChanged();
  loadInstalledVersions();
}

}  // namespace tavrune
