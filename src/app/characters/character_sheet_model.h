#pragma once

// What a character sheet shows, for QML: the shown character and everything
// derived from it, recomputed whenever the inputs, the published game state or
// the list of installed campaigns change. Also the pure rules of the roster
// cards and the roster's selection (CharacterScreenRules).

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <filesystem>
#include <vector>

#include "models/campaign.h"

namespace tavrune {

class CampaignListProvider;
class GameControllerProvider;

class CharacterSheetModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT

  // Inputs: a character map (as the rosters give it) and a campaign map, each
  // optional (null or undefined).
  Q_PROPERTY(QVariant protagonist READ protagonist WRITE setProtagonist NOTIFY inputsChanged)
  Q_PROPERTY(QVariant campaign READ campaign WRITE setCampaign NOTIFY inputsChanged)

  Q_PROPERTY(bool hasCharacter READ hasCharacter NOTIFY changed)
  // The shown character as a character map: the one being played when the
  // names match ignoring case, else the given one.
  Q_PROPERTY(QVariant character READ character NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString levelLine READ levelLine NOTIFY changed)
  Q_PROPERTY(QString portrait READ portrait NOTIFY changed)
  Q_PROPERTY(qint64 currentHp READ currentHp NOTIFY changed)
  Q_PROPERTY(qint64 maxHp READ maxHp NOTIFY changed)
  Q_PROPERTY(QString hpText READ hpText NOTIFY changed)
  Q_PROPERTY(double healthRatio READ healthRatio NOTIFY changed)
  Q_PROPERTY(bool lowHealth READ lowHealth NOTIFY changed)
  Q_PROPERTY(QString wealthText READ wealthText NOTIFY changed)
  // [{label, score, modifier}] in STR..CHA order.
  Q_PROPERTY(QVariantList attributes READ attributes NOTIFY changed)
  // [{label, bonus}] with the bonus as text ("+2"; negative shown as "+0").
  Q_PROPERTY(QVariantList skills READ skills NOTIFY changed)
  // [{name, weightText, description, picture, qtyText}].
  Q_PROPERTY(QVariantList inventory READ inventory NOTIFY changed)
  // [{campaignId, title, badge, installed, date, locationName, statsLine,
  //   picture, campaign, targetChapter}]; campaign and targetChapter are null
  // for a campaign that is no longer installed.
  Q_PROPERTY(QVariantList progressCards READ progressCards NOTIFY changed)
  // [{title, date, locationName, statsLine, picture}].
  Q_PROPERTY(QVariantList completionCards READ completionCards NOTIFY changed)

 public:
  explicit CharacterSheetModel(QObject* parent = nullptr);

  QVariant protagonist() const { return protagonist_; }
  void setProtagonist(const QVariant& protagonist);
  QVariant campaign() const { return campaign_; }
  void setCampaign(const QVariant& campaign);

  bool hasCharacter() const { return character_.isValid(); }
  QVariant character() const { return character_; }
  QString name() const { return name_; }
  QString levelLine() const { return levelLine_; }
  QString portrait() const { return portrait_; }
  qint64 currentHp() const { return currentHp_; }
  qint64 maxHp() const { return maxHp_; }
  QString hpText() const;
  double healthRatio() const { return healthRatio_; }
  bool lowHealth() const { return lowHealth_; }
  QString wealthText() const { return wealthText_; }
  QVariantList attributes() const { return attributes_; }
  QVariantList skills() const { return skills_; }
  QVariantList inventory() const { return inventory_; }
  QVariantList progressCards() const { return progressCards_; }
  QVariantList completionCards() const { return completionCards_; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void inputsChanged();
  void changed();

 private:
  void refresh();

  QVariant protagonist_;
  QVariant campaign_;
  bool complete_ = false;
  QPointer<GameControllerProvider> game_;
  QPointer<CampaignListProvider> campaigns_;
  std::filesystem::path documentsDir_;

  QVariant character_;
  QString name_;
  QString levelLine_;
  QString portrait_;
  qint64 currentHp_ = 0;
  qint64 maxHp_ = 0;
  double healthRatio_ = 1.0;
  bool lowHealth_ = false;
  QString wealthText_;
  QVariantList attributes_;
  QVariantList skills_;
  QVariantList inventory_;
  QVariantList progressCards_;
  QVariantList completionCards_;
};

// The rules of the roster screen, as pure functions over record maps.
class CharacterScreenRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit CharacterScreenRules(QObject* parent = nullptr) : QObject(parent) {}

  // What a roster card shows of a character: {name, hpText, classLine,
  // statsLine, portrait, background}. installedCampaigns is the campaign
  // list's campaigns (the background follows the campaign played last).
  Q_INVOKABLE QVariantMap rosterCard(const QVariant& character, const QVariant& campaign,
                                     const QVariantList& installedCampaigns) const;
  // The chapter (a chapter map) in which choosing the character for the
  // campaign starts it, or null when the campaign has no chapters.
  Q_INVOKABLE QVariant selectionChapter(const QVariant& campaign, const QVariant& character) const;
  // A saved time stamp as the sheet shows it.
  Q_INVOKABLE QString date(const QString& text) const;
};

// The installed campaigns behind a list of campaign maps.
std::vector<CampaignManifest> campaignsFromMaps(const QVariantList& maps);

}  // namespace tavrune
