/*
 * Reads the installed campaigns on a worker thread and serves them both as a list model and as
 * properties. The first property read or prefetch starts a load, and invalidate starts another.
 * start numbers the loads, so its callback can drop a superseded result. A prefetch also leaves
 * its result in a mutex-guarded holder, from which the first reader can take it before the
 * callback arrives.
 */
#include "app/library/campaign_list_provider.h"

#include <QMetaObject>
#include <exception>
#include <utility>

#include "app/support/background.h"
#include "app/support/injected_singleton.h"
#include "app/support/record_maps.h"
#include "services/campaign_storage_service.h"

namespace tavrune {

CampaignListProvider::CampaignListProvider(Environment environment, QObject* parent)
    : QAbstractListModel(parent), environment_(std::move(environment)) {}

CampaignListProvider* CampaignListProvider::create(QQmlEngine* engine, QJSEngine*) {
  return injectedSingleton<CampaignListProvider>(engine);
}

void CampaignListProvider::prefetch() {
  if (started_) return;
  auto prefetched = std::make_shared<Prefetched>();
  prefetched_ = prefetched;
  start(std::move(prefetched));
}

// Called by the getters, which are const, hence the cast.
void CampaignListProvider::ensureStarted() const {
  if (started_) {
    adoptPrefetched();
    return;
  }
  // Reading a property is the first use: the load starts without changing
  // what this read returns (loading is already true before it starts).
  const_cast<CampaignListProvider*>(this)->start();
}

void CampaignListProvider::adoptPrefetched() const {
  if (!prefetched_) return;
  auto* self = const_cast<CampaignListProvider*>(this);
  // The holder is given up on the first read whatever it contains, so a prefetch is adopted then
  // or not at all. The local pointer keeps the mutex alive until the lock is released.
  const auto prefetched = std::exchange(self->prefetched_, nullptr);
  const std::lock_guard lock(prefetched->mutex);
  if (prefetched->rows) {
    self->rows_ = std::move(*prefetched->rows);
    self->loaded_ = true;
  } else if (prefetched->error) {
    self->error_ = *prefetched->error;
  } else {
    return;  // still reading: the list arrives as any load's does
  }
  self->running_ = false;
  // Tells the callback of this same load that its rows are already in place, so it does not reset
  // the model again.
  self->adoptedGeneration_ = generation_;
}

bool CampaignListProvider::loading() const {
  ensureStarted();
  return running_;
}

bool CampaignListProvider::loaded() const {
  ensureStarted();
  return loaded_;
}

QString CampaignListProvider::error() const {
  ensureStarted();
  return error_;
}

QVariantList CampaignListProvider::campaigns() const {
  ensureStarted();
  return rows_;
}

int CampaignListProvider::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  ensureStarted();
  return static_cast<int>(rows_.size());
}

QVariant CampaignListProvider::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const QVariantMap campaign = rows_.at(index.row()).toMap();
  switch (role) {
    case CampaignRole:
      return campaign;
    case IdRole:
      return campaign.value("id");
    case TitleRole:
    case Qt::DisplayRole:
      return campaign.value("title");
    default:
      return {};
  }
}

QHash<int, QByteArray> CampaignListProvider::roleNames() const {
  return {{CampaignRole, "campaign"}, {IdRole, "campaignId"}, {TitleRole, "title"}};
}

// Runs on the interface thread; the worker gets copies of the environment and the holder and does
// not touch this object.
void CampaignListProvider::start(std::shared_ptr<Prefetched> prefetched) {
  started_ = true;
  if (!prefetched) prefetched_.reset();  // a new load supersedes a prefetch not yet taken
  const bool wasRunning = std::exchange(running_, true);
  const int generation = ++generation_;
  runInBackground(
      this,
      [environment = environment_, prefetched] {
        try {
          QVariantList rows;
          for (auto& manifest : CampaignStorageService(environment).loadAllInstalledCampaigns()) {
            rows.append(campaignToMap(std::make_shared<const CampaignManifest>(std::move(manifest))));
          }
          if (prefetched) {
            const std::lock_guard lock(prefetched->mutex);
            // Stored as a copy, since the same rows are also returned to the callback.
            prefetched->rows = rows;
          }
          return rows;
        } catch (const std::exception& error) {
          if (prefetched) {
            const std::lock_guard lock(prefetched->mutex);
            prefetched->error = QString::fromUtf8(error.what());
          }
          // Rethrown so that the callback receives the failure too.
          throw;
        }
      },
      [this, generation](BackgroundResult<QVariantList> result) {
        // If invalidate is called during load 1, generation_ becomes 2 and the result of load 1 is
        // discarded without any signal.
        if (generation != generation_) return;  // an invalidation superseded this load
        if (generation == adoptedGeneration_) {
          // The first reader took this result already; only the news is left.
          emit loadFinished();
          return;
        }
        // Reached when no reader adopted the result, so the holder is no longer needed.
        prefetched_.reset();
        running_ = false;
        if (result.value) {
          beginResetModel();
          rows_ = std::move(*result.value);
          endResetModel();
          loaded_ = true;
          error_.clear();
          emit campaignsChanged();
        } else {
          // The rows and loaded_ are left alone: a failed reload keeps the earlier list beside its
          // error.
          error_ = result.error;
        }
        emit statusChanged();
        emit loadFinished();
      });
  // During a first load loaded_ is still false, so no signal goes out from inside the property
  // read that started it.
  if (!wasRunning && loaded_) emit statusChanged();
}

void CampaignListProvider::invalidate() { start(); }

bool CampaignListProvider::deleteCampaign(const QVariant& campaign) {
  const auto manifest = campaignFrom(campaign);
  if (!manifest) return false;
  return CampaignStorageService(environment_).deleteCampaign(**manifest);
}

QVariant CampaignListProvider::campaignById(const QString& id) const {
  // Goes through campaigns() so that this call can start the first load; until rows are there the
  // answer is null.
  for (const auto& row : campaigns()) {
    if (row.toMap().value("id").toString() == id) return row;
  }
  return {};
}

}  // namespace tavrune
