#pragma once

#include <QAbstractListModel>
#include <QUuid>

class ZoneStore;

// The saved cities as a list model, read straight from the store (no copy of its data), with the
// drag-and-drop of reordering: a drag carries the cities' ids, and a drop moves them by identity
// in front of the city at the drop row, or to the end.
class ZoneListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1, identifierRole };
    static constexpr auto mimeType = "application/x-quorvel-city-ids";

    explicit ZoneListModel(ZoneStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The list's move action: the cities at `sourceRows` (offsets outside the list skipped) go in
    // front of the city at `destinationRow` (counted before the move; the count means the end).
    void applyMove(const QList<int>& sourceRows, int destinationRow);
    // Whether rows can be dragged now (the same for every row).
    void setReorderable(bool reorderable) { m_reorderable = reorderable; }

signals:
    // After a drop was applied, with the moved cities' ids in list order.
    void zonesMoved(const QList<QUuid>& ids);

private:
    void moveIDs(const QList<QUuid>& ids, int destinationRow);

    ZoneStore& m_store;
    bool m_reorderable = true;
};
