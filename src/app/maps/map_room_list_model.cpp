/*
 * Offers a vector of rooms to QML as a flat, read-only list, which setRooms swaps as a whole
 * inside a model reset.
 */
#include "app/maps/map_room_list_model.h"

#include <utility>

namespace tavrune {

int MapRoomListModel::rowCount(const QModelIndex& parent) const {
  // A room has no children, so a valid parent yields 0 rows; otherwise checkIndex, which asks for
  // this count, would accept rows below a room.
  return parent.isValid() ? 0 : static_cast<int>(rooms_.size());
}

QVariant MapRoomListModel::data(const QModelIndex& index, int role) const {
  // Guarantees a row from 0 to size - 1, which the unchecked vector access below relies on.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Room& room = rooms_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return room.name;
    case IsCurrentRole:
      return room.isCurrent;
    case AccessibleNameRole:
      return accessibleName(room);
    default:
      return {};
  }
}

QHash<int, QByteArray> MapRoomListModel::roleNames() const {
  return {{NameRole, "name"}, {IsCurrentRole, "isCurrent"}, {AccessibleNameRole, "accessibleName"}};
}

void MapRoomListModel::setRooms(std::vector<Room> rooms) {
  beginResetModel();
  rooms_ = std::move(rooms);
  endResetModel();
}

QString MapRoomListModel::accessibleName(const Room& room) {
  return room.name +
         (room.isCurrent ? QStringLiteral(", current location") : QStringLiteral(", explored"));
}

}  // namespace tavrune
