/*
 * Keeps a fixed list of fields and rows of QVariant values as a table model. Fields are found by
 * name regardless of letter case, and every stored row is padded with nulls to the field count, so
 * any field's column can be indexed. Loading and closing reset the model, while appending and
 * setValue emit the matching insert and change signals, so bound views follow each change.
 */
#include "adapters/memtable.h"

TMemTableEh::TMemTableEh(QObject* owner, const QString& name, const QList<Field>& fields)
    : QAbstractTableModel(owner), m_fields(fields) {
    setObjectName(name);
}

int TMemTableEh::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i) {
        // With names equal but for case, the first one wins; an unknown name gives -1, which value
        // and setValue treat as nothing to read or write.
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TMemTableEh::Open() {
    // Only sets the flag: the rows already held stay as they are.
    m_active = true;
}

void TMemTableEh::Close() {
    beginResetModel();
    m_rows.clear();
    m_active = false;
    endResetModel();
}

void TMemTableEh::loadRows(const QList<QVariantList>& rows) {
    beginResetModel();
    m_rows = rows;
    for (QVariantList& row : m_rows) {
        while (row.size() < m_fields.size())
            row.append(QVariant());
    }
    m_active = true;
    endResetModel();
}

void TMemTableEh::appendRow(const QVariantList& row) {
    // The new row's index is the current count: with 3 rows, first = last = 3.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    while (m_rows.last().size() < m_fields.size())
        m_rows.last().append(QVariant());
    m_active = true;
    endInsertRows();
}

QVariant TMemTableEh::value(int row, const QString& field) const {
    const int column = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).at(column);
}

void TMemTableEh::setValue(int row, const QString& field, const QVariant& value) {
    const int column = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return;
    m_rows[row][column] = value;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

int TMemTableEh::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TMemTableEh::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TMemTableEh::data(const QModelIndex& index, int role) const {
    // Tooltips show the same value as the cell; every other role gives nothing.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_rows.at(index.row()).at(index.column());
}

QVariant TMemTableEh::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
