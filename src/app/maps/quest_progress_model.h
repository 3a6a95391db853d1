#pragma once

// What the campaign progress sheet shows for the latest game state: the
// summary card's texts, the twelve chapter segments and one card per
// milestone or flag, recomputed at every published state.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "app/game/game_controller_provider.h"
#include "maps/quest_progress.h"

namespace tavrune {

class QuestProgressModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(tavrune::GameControllerProvider* provider READ provider WRITE setProvider NOTIFY
                 providerChanged)
  Q_PROPERTY(QString campaignTitle READ campaignTitle NOTIFY progressChanged)
  Q_PROPERTY(QString chapterLabel READ chapterLabel NOTIFY progressChanged)
  Q_PROPERTY(QString chapterTitle READ chapterTitle NOTIFY progressChanged)
  Q_PROPERTY(QString requiredText READ requiredText NOTIFY progressChanged)
  Q_PROPERTY(qreal share READ share NOTIFY progressChanged)
  Q_PROPERTY(bool allRequiredDone READ allRequiredDone NOTIFY progressChanged)
  Q_PROPERTY(QStringList segments READ segments NOTIFY progressChanged)
  Q_PROPERTY(QVariantList cards READ cards NOTIFY progressChanged)

 public:
  explicit QuestProgressModel(QObject* parent = nullptr);

  GameControllerProvider* provider() const { return provider_; }
  void setProvider(GameControllerProvider* provider);
  void showState(const GameState& state);

  // The campaign title in upper case, or "THE SUNKEN VAULT" without a campaign.
  QString campaignTitle() const;
  // "Chapter {n} of 12".
  QString chapterLabel() const;
  QString chapterTitle() const { return QString::fromStdString(progress_.chapterTitle); }
  // "{A} / {R} Required ({percent}%)".
  QString requiredText() const;
  qreal share() const { return progress_.share; }
  bool allRequiredDone() const { return progress_.share >= 1; }
  // Twelve segments, each "behind" (gold), "current" (ringed) or "ahead" (faint).
  QStringList segments() const;
  // One map per card: key, title, text, done, secret, revealed, badge (its
  // text) and badgeKind ("completed", "required", "optional" or "secret").
  QVariantList cards() const;

 signals:
  void providerChanged();
  void progressChanged();

 private:
  GameControllerProvider* provider_ = nullptr;
  QMetaObject::Connection providerConnection_;
  QuestProgress progress_;
};

}  // namespace tavrune
