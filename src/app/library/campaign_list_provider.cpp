#include "app/library/campaign_list_provider.h"

#include <QMetaObject>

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

void CampaignListProvider::ensureStarted() const {
  if (started_) return;
  // Reading a property is the first use: the load starts without changing
  // what this read returns (loading is already true before it starts).
  const_cast<CampaignListProvider*>(this)->start();
}

bool CampaignListProvider::loading() const {
  ensureStarted();
  return running_;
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

void CampaignListProvider::start() {
  started_ = true;
  const bool wasRunning = std::exchange(running_, true);
  const int generation = ++generation_;
  runInBackground(
      this,
      [environment = environment_] {
        QVariantList rows;
        for (auto& manifest : CampaignStorageService(environment).loadAllInstalledCampaigns()) {
          rows.append(campaignToMap(std::make_shared<const CampaignManifest>(std::move(manifest))));
        }
        return rows;
      },
      [this, generation](BackgroundResult<QVariantList> result) {
        if (generation != generation_) return;  // an invalidation superseded this load
        running_ = false;
        if (result.value) {
          beginResetModel();
          rows_ = std::move(*result.value);
          endResetModel();
          loaded_ = true;
          error_.clear();
          emit campaignsChanged();
        } else {
          error_ = result.error;
        }
        emit statusChanged();
        emit loadFinished();
      });
  if (!wasRunning && loaded_) emit statusChanged();
}

void CampaignListProvider::invalidate() { start(); }

bool CampaignListProvider::deleteCampaign(const QVariant& campaign) {
  const auto manifest = campaignFrom(campaign);
  if (!manifest) return false;
  return CampaignStorageService(environment_).deleteCampaign(**manifest);
}

QVariant CampaignListProvider::campaignById(const QString& id) const {
  for (const auto& row : campaigns()) {
    if (row.toMap().value("id").toString() == id) return row;
  }
  return {};
}

}  // namespace tavrune
