#pragma once

// The character rosters: a family of cached lists, one member per campaign
// (and one for no campaign). A member loads once, on a worker thread, when it
// is first asked for, and keeps its list until the whole family is
// invalidated. The roster is the saved characters, preceded by the campaign's
// default hero when no saved character has the hero's roster key.

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "app/support/record_maps.h"
#include "services/environment.h"

class QQmlEngine;
class QJSEngine;

namespace tavrune {

// One member of the family: the roster for one campaign argument.
class CharacterList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Rosters come from CharacterListProvider.forCampaign")

  Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
  Q_PROPERTY(QString error READ error NOTIFY statusChanged)
  Q_PROPERTY(QVariantList characters READ characters NOTIFY charactersChanged)
  Q_PROPERTY(int count READ count NOTIFY charactersChanged)
  Q_PROPERTY(QVariant campaign READ campaign CONSTANT)

 public:
  enum Role { CharacterRole = Qt::UserRole + 1, NameRole };
  Q_ENUM(Role)

  CharacterList(Environment environment, CampaignRecord campaign, QObject* parent);

  bool loading() const { return running_; }
  bool loaded() const { return loaded_; }
  QString error() const { return error_; }
  QVariantList characters() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  QVariant campaign() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Starts a load; a load still running is superseded.
  void load();
  // The manifest the next load reads (the freshest one seen for this campaign).
  void setCampaignRecord(CampaignRecord campaign) { campaign_ = std::move(campaign); }
  // The first character whose roster key equals that of name, or null.
  Q_INVOKABLE QVariant findByName(const QString& name) const;

 signals:
  void statusChanged();
  void charactersChanged();
  void loadFinished();

 private:
  Environment environment_;
  CampaignRecord campaign_;
  QVariantList rows_;
  bool running_ = false;
  bool loaded_ = false;
  QString error_;
  int generation_ = 0;
};

class CharacterListProvider : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit CharacterListProvider(Environment environment, QObject* parent = nullptr);

  static CharacterListProvider* create(QQmlEngine* engine, QJSEngine*);

  // The roster for a campaign (a campaign map) or, for null/undefined, for no
  // campaign. The same campaign gives the same member for the whole run.
  Q_INVOKABLE tavrune::CharacterList* forCampaign(const QVariant& campaign);
  // Every member loads again (members stay the same objects).
  Q_INVOKABLE void invalidate();

  // Saves a character (a roster map); returns the saved character's map.
  Q_INVOKABLE QVariant saveCharacter(const QVariant& character);
  // Remembers the game to resume at the next start.
  Q_INVOKABLE void saveLastSession(const QString& characterName, const QString& campaignId);

  // The environment the rosters are read from (its documents folder locates
  // the characters' pictures).
  const Environment& environment() const { return environment_; }

 signals:
  void invalidated();

 private:
  Environment environment_;
  QHash<QString, CharacterList*> members_;
};

}  // namespace tavrune
