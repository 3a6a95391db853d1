/*
 * Turns game states into the map's scene, its texts and its list of rooms. A provider's
 * stateChanged leads to showState, which returns early when the drawing would be the same;
 * otherwise it rebuilds scene_ and the list, and the graph only for another story. The scene
 * signals go out after the members are set, so a slot that reads the model finds graph, scene and
 * list in agreement.
 */
#include "app/maps/location_map_model.h"

#include <utility>
#include <vector>

namespace tavrune {

LocationMapModel::LocationMapModel(QObject* parent) : QObject(parent), rooms_(this) {}

void LocationMapModel::setProvider(GameControllerProvider* provider) {
  if (provider_ == provider) return;
  QObject::disconnect(providerConnection_);
  provider_ = provider;
  if (provider_) {
    providerConnection_ = connect(provider_, &GameControllerProvider::stateChanged, this,
                                  [this] { showState(provider_->gameState()); });
    // The signal tells of later changes only, so the state the provider already holds is shown at
    // once.
    showState(provider_->gameState());
  } else {
    clear();
  }
  emit providerChanged();
}

void LocationMapModel::clear() {
  // Without a graph there is nothing to take away, so repeated states without a story emit
  // nothing.
  if (!graph_) return;
  graph_.reset();
  scene_ = {};
  chapterTitle_.clear();
  drawnVisitedCount_ = 0;
  drawnCurrentNode_.clear();
  rooms_.setRooms({});
  ++revision_;
  emit sceneChanged();
  emit revisionChanged();
}

void LocationMapModel::showState(const GameState& state) {
  if (!state.story || state.story->nodes.empty()) {
    clear();
    return;
  }
  // A state whose story has nodes must carry a visited set, since it is dereferenced here.
  const OrderedSet& visited = *state.visitedNodeIds;
  const bool newStory = !graph_ || graph_->story() != state.story;
  // The drawing changes with the story, the number of visited nodes (they
  // are only ever added within a story) and the current node.
  if (!newStory && visited.size() == drawnVisitedCount_ && state.currentNodeId == drawnCurrentNode_)
    return;

  if (newStory) {
    graph_ = std::make_shared<const LocationGraph>(state.story);
    chapterTitle_ = QString::fromStdString(state.story->chapterTitle);
  }
  scene_ = buildLocationMapScene(*graph_, visited, state.currentNodeId);
  drawnVisitedCount_ = visited.size();
  drawnCurrentNode_ = state.currentNodeId;

  std::vector<MapRoomListModel::Room> rooms;
  rooms.reserve(scene_.layout.positions.size());
  for (const RoomPosition& position : scene_.layout.positions) {
    // An empty currentRoom equals no room, so in that case no entry is marked as current.
    rooms.push_back({QString::fromStdString(graph_->roomName(position.room)),
                     scene_.currentRoom == position.room});
  }
  rooms_.setRooms(std::move(rooms));
  ++revision_;
  emit sceneChanged();
  emit revisionChanged();
}

QString LocationMapModel::progressText() const {
  return QStringLiteral("%1 / %2 Explored (%3%)")
      .arg(scene_.counts.explored)
      .arg(scene_.counts.all)
      .arg(scene_.counts.percent);
}

QPointF LocationMapModel::currentPoint() const {
  const auto point = scene_.currentPoint();
  // (0, 0) also stands for a missing point; hasCurrentPoint tells the two apart.
  return point ? QPointF(point->x, point->y) : QPointF();
}

QString LocationMapModel::currentRoomName() const {
  if (!graph_ || !scene_.currentRoom) return {};
  return QString::fromStdString(graph_->roomName(*scene_.currentRoom));
}

QVariant LocationMapModel::fitTranslation(qreal viewportWidth, qreal viewportHeight) const {
  const auto point = scene_.currentPoint();
  if (!point) return {};
  const auto move = fitMapWithCurrentLocation(*point, scene_.layout, viewportWidth, viewportHeight);
  // The invalid QVariant, here and above, is what makes LocationMapCanvas::fitToCurrentRoom leave
  // its view alone.
  if (!move) return {};
  return QPointF(move->x, move->y);
}

QVariant LocationMapModel::passage(int index) const {
  if (!graph_ || index < 0 || index >= passageCount()) return {};
  const MapPassage& passage = scene_.passages[static_cast<std::size_t>(index)];
  return QVariantMap{{"from", QString::fromStdString(graph_->roomName(passage.from))},
                     {"to", QString::fromStdString(graph_->roomName(passage.to))},
                     {"twoWay", passage.twoWay}};
}

}  // namespace tavrune
