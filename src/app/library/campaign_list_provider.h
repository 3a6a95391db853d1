#pragma once

// The cached list of installed campaigns. It loads on first use, on a worker
// thread, and keeps its list until invalidate() loads it again (the old rows
// stay until the new ones arrive). States: loading (no list yet or a reload
// running), loaded (a list is there) and error (the load failed).

#include <QAbstractListModel>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <mutex>
#include <optional>

#include "services/environment.h"

class QQmlEngine;
class QJSEngine;

namespace tavrune {

class CampaignListProvider : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
  Q_PROPERTY(QString error READ error NOTIFY statusChanged)
  Q_PROPERTY(QVariantList campaigns READ campaigns NOTIFY campaignsChanged)
  Q_PROPERTY(int count READ count NOTIFY campaignsChanged)

 public:
  enum Role { CampaignRole = Qt::UserRole + 1, IdRole, TitleRole };
  Q_ENUM(Role)

  explicit CampaignListProvider(Environment environment, QObject* parent = nullptr);

  static CampaignListProvider* create(QQmlEngine* engine, QJSEngine*);

  bool loading() const;
  bool loaded() const;
  QString error() const;
  QVariantList campaigns() const;
  int count() const { return static_cast<int>(campaigns().size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Starts reading the list unless that has started: the window asks before
  // it loads its QML, so that the list is read meanwhile, on another thread,
  // and the library's first frame has its cards. Otherwise the first read of
  // a property starts it. A list read by the time the first property is read
  // is there at once (the view that reads it is made with its cards, never
  // "loading"); loadFinished still follows from the event loop, as for any
  // load.
  void prefetch();
  // Loads the list again; the current rows stay until the new list arrives.
  Q_INVOKABLE void invalidate();
  // Uninstalls a downloaded campaign (a map of this list). True when it is gone;
  // false for a shipped campaign or a failure (logged). Does not invalidate.
  Q_INVOKABLE bool deleteCampaign(const QVariant& campaign);
  // The first campaign of the list with this id, or null.
  Q_INVOKABLE QVariant campaignById(const QString& id) const;

 signals:
  void statusChanged();
  void campaignsChanged();
  // A load finished (with the list or an error).
  void loadFinished();

 private:
  // What a prefetch's worker leaves for the first reader.
  struct Prefetched {
    std::mutex mutex;
    std::optional<QVariantList> rows;
    std::optional<QString> error;
  };

  void ensureStarted() const;
  void start(std::shared_ptr<Prefetched> prefetched = nullptr);
  // Takes a prefetch's result when its worker is done and no property has
  // been read yet: nothing has seen the list as loading, so nothing is told.
  void adoptPrefetched() const;

  Environment environment_;
  QVariantList rows_;
  bool started_ = false;
  bool running_ = false;
  bool loaded_ = false;
  QString error_;
  int generation_ = 0;
  // The prefetch until the first property is read, then null.
  std::shared_ptr<Prefetched> prefetched_;
  // The generation whose result was taken from its prefetch, 0 for none.
  int adoptedGeneration_ = 0;
};

}  // namespace tavrune
