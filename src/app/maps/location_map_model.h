#pragma once

// What the location map shows for the latest game state: the header counts,
// the canvas size, the current room and the explored rooms as a list, and the
// scene that LocationMapCanvas draws. The room graph is built once per story
// and kept beside it; the scene is worked out again only when the drawing
// would change (another story, another number of visited nodes, another
// current node), and `revision` then moves on.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>

#include "app/game/game_controller_provider.h"
#include "app/maps/map_room_list_model.h"
#include "maps/location_graph.h"
#include "maps/location_map_scene.h"

namespace tavrune {

class LocationMapModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(tavrune::GameControllerProvider* provider READ provider WRITE setProvider NOTIFY
                 providerChanged)
  Q_PROPERTY(bool hasMap READ hasMap NOTIFY sceneChanged)
  Q_PROPERTY(QString chapterTitle READ chapterTitle NOTIFY sceneChanged)
  Q_PROPERTY(int exploredCount READ exploredCount NOTIFY sceneChanged)
  Q_PROPERTY(int roomCount READ roomCount NOTIFY sceneChanged)
  Q_PROPERTY(int percent READ percent NOTIFY sceneChanged)
  Q_PROPERTY(QString progressText READ progressText NOTIFY sceneChanged)
  Q_PROPERTY(qreal canvasWidth READ canvasWidth NOTIFY sceneChanged)
  Q_PROPERTY(qreal canvasHeight READ canvasHeight NOTIFY sceneChanged)
  Q_PROPERTY(bool hasCurrentPoint READ hasCurrentPoint NOTIFY sceneChanged)
  Q_PROPERTY(QPointF currentPoint READ currentPoint NOTIFY sceneChanged)
  Q_PROPERTY(QString currentRoomName READ currentRoomName NOTIFY sceneChanged)
  Q_PROPERTY(int passageCount READ passageCount NOTIFY sceneChanged)
  Q_PROPERTY(tavrune::MapRoomListModel* rooms READ rooms CONSTANT)
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

 public:
  explicit LocationMapModel(QObject* parent = nullptr);

  GameControllerProvider* provider() const { return provider_; }
  void setProvider(GameControllerProvider* provider);

  // Takes a game state directly (the provider's states arrive here too).
  void showState(const GameState& state);

  bool hasMap() const { return graph_ != nullptr; }
  QString chapterTitle() const { return chapterTitle_; }
  int exploredCount() const { return static_cast<int>(scene_.counts.explored); }
  int roomCount() const { return static_cast<int>(scene_.counts.all); }
  int percent() const { return scene_.counts.percent; }
  QString progressText() const;
  qreal canvasWidth() const { return scene_.layout.width; }
  qreal canvasHeight() const { return scene_.layout.height; }
  bool hasCurrentPoint() const { return scene_.currentPoint().has_value(); }
  QPointF currentPoint() const;
  QString currentRoomName() const;
  int passageCount() const { return static_cast<int>(scene_.passages.size()); }
  MapRoomListModel* rooms() { return &rooms_; }
  int revision() const { return revision_; }

  // The room graph of the story shown, or null without a map.
  const std::shared_ptr<const LocationGraph>& graph() const { return graph_; }
  const LocationMapScene& scene() const { return scene_; }

  // The translation that brings the current room into view in a viewport of
  // the given size, as a point; undefined when there is nothing to fit.
  Q_INVOKABLE QVariant fitTranslation(qreal viewportWidth, qreal viewportHeight) const;
  // One passage as {from, to, twoWay} with room names (for tests and tools).
  Q_INVOKABLE QVariant passage(int index) const;

 signals:
  void providerChanged();
  void sceneChanged();
  void revisionChanged();

 private:
  void clear();

  GameControllerProvider* provider_ = nullptr;
  QMetaObject::Connection providerConnection_;
  std::shared_ptr<const LocationGraph> graph_;
  LocationMapScene scene_;
  QString chapterTitle_;
  // What the last drawing was made from.
  std::size_t drawnVisitedCount_ = 0;
  std::string drawnCurrentNode_;
  MapRoomListModel rooms_;
  int revision_ = 0;
};

}  // namespace tavrune
