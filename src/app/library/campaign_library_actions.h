#pragma once

// The campaign library's decisions for QML: the chapter badge of a card and
// what pressing a card does, taken from the core's rules with the published
// game state.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "app/game/game_controller_provider.h"

namespace tavrune {

class CampaignLibraryActions : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(tavrune::GameControllerProvider* game READ game WRITE setGame NOTIFY gameChanged)

 public:
  explicit CampaignLibraryActions(QObject* parent = nullptr);

  GameControllerProvider* game() const { return game_; }
  void setGame(GameControllerProvider* game);

  // "{n} Chapter" or "{n} of {total} Chapters" for a campaign map.
  Q_INVOKABLE QString chapterBadge(const QVariant& campaign) const;
  // What pressing the card of a campaign (a campaign map) does, given the
  // character the library shows (a character map or null):
  // {"resume": false, "character": shown or null} opens the roster;
  // {"resume": true, "character": map, "chapter": chapter map} resumes.
  Q_INVOKABLE QVariantMap cardAction(const QVariant& campaign, const QVariant& shown) const;

 signals:
  void gameChanged();

 private:
  QPointer<GameControllerProvider> game_;
};

}  // namespace tavrune
