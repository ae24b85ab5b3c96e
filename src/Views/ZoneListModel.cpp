/*
 * Exposes the store's saved zones as a flat list model that keeps no copy: every rowCount and data
 * call reads ZoneStore::storedZones() directly, and any store change resets the whole model. A
 * drag encodes the selected rows' zone ids, in row order, as newline-separated UUID text under the
 * model's own MIME type. Both a drop and applyMove turn rows into ids and finish in moveIDs.
 * moveIDs anchors the move on the zone at the destination row, asks the store to move the ids,
 * then emits zonesMoved.
 */
#include "ZoneListModel.h"

#include "Model/ZoneStore.h"

#include <QIODevice>
#include <QMimeData>
#include <algorithm>

ZoneListModel::ZoneListModel(ZoneStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(store) {
    // A full reset instead of row signals: with no copy to diff against, the views just query
    // rowCount and data again.
    connect(&store, &ZoneStore::storedZonesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ZoneListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children; any valid parent gives 0, which keeps the model flat.
    return parent.isValid() ? 0 : int(m_store.storedZones().size());
}

QVariant ZoneListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes and rows past the store's current size, so the at() below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const SavedZone& zone = m_store.storedZones().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return zone.displayName();
    case idRole:
        return zone.id;
    case identifierRole:
        return zone.identifier;
    default:
        return {};
    }
}

QHash<int, QByteArray> ZoneListModel::roleNames() const {
    return {{Qt::DisplayRole, "displayName"}, {idRole, "id"}, {identifierRole, "identifier"}};
}

Qt::ItemFlags ZoneListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // The root, meaning the empty area below the last row, takes drops so that a drag can end at
    // the list's end.
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    // One flag gates dragging for every row at once.
    return m_reorderable ? flags | Qt::ItemIsDragEnabled : flags;
}

Qt::DropActions ZoneListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList ZoneListModel::mimeTypes() const {
    return {QString::fromLatin1(mimeType)};
}

QMimeData* ZoneListModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (checkIndex(index, CheckIndexOption::IndexIsValid))
            rows.append(index.row());
    // Sorting puts the ids in list order whatever the selection order was; for example, rows {3,
    // 1} encode row 1's id first.
    std::sort(rows.begin(), rows.end());
    QByteArray encoded;
    for (int row : rows)
        encoded += m_store.storedZones().at(row).id.toByteArray(QUuid::WithoutBraces) + '\n';
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), encoded);
    return data;
}

bool ZoneListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
    if (!data || action != Qt::MoveAction || !m_reorderable ||
        !data->hasFormat(QString::fromLatin1(mimeType)))
        return false;
    if (parent.isValid())
        row = parent.row();
    QList<QUuid> ids;
    // Each line is kept only when the store knows its id, so a line that is not a stored zone's id
    // is left out.
    for (const QByteArray& line : data->data(QString::fromLatin1(mimeType)).split('\n')) {
        const QUuid id = QUuid::fromString(QLatin1StringView(line));
        if (m_store.indexOf(id) >= 0)
            ids.append(id);
    }
    // A row of -1, a drop past the last row, becomes rowCount, which moveIDs treats as the end.
    moveIDs(ids, row < 0 ? rowCount() : row);
    return true;
}

void ZoneListModel::applyMove(const QList<int>& sourceRows, int destinationRow) {
    QList<int> rows = sourceRows;
    std::sort(rows.begin(), rows.end());
    QList<QUuid> ids;
    // Rows outside 0 to rowCount()-1 are skipped, not clamped.
    for (int row : rows)
        if (row >= 0 && row < rowCount())
            ids.append(m_store.storedZones().at(row).id);
    moveIDs(ids, destinationRow);
}

void ZoneListModel::moveIDs(const QList<QUuid>& ids, int destinationRow) {
    const auto& zones = m_store.storedZones();
    // The anchor is read before the move. For example, moving row 0 with destinationRow 3 in a
    // five-row list anchors on row 3's zone, which ends at index 2. A negative row, or one at or
    // past the count, leaves no anchor.
    std::optional<QUuid> before;
    if (destinationRow >= 0 && destinationRow < zones.size())
        before = zones.at(destinationRow).id;
    m_store.moveZones(ids, before);
    // Emitted after the store call, with the ids in the order they were passed.
    emit zonesMoved(ids);
}
