#pragma once

// The explored rooms of the location map as a list, in the order they were
// explored, so that assistive technology can read the map room by room
// ("Ebb Stair, current location", "Toll Hall, explored").

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace tavrune {

class MapRoomListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  enum Role { NameRole = Qt::UserRole + 1, IsCurrentRole, AccessibleNameRole };

  struct Room {
    QString name;
    bool isCurrent = false;
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRooms(std::vector<Room> rooms);

  static QString accessibleName(const Room& room);

 private:
  std::vector<Room> rooms_;
};

}  // namespace tavrune
