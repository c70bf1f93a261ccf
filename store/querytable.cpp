/*
 * Holds a query's result as text, so a view can show it after the query has moved on. loadFrom
 * copies every field name and row. value finds a field by name. data shows, for each grid column,
 * the field that column is bound to.
 */
#include "store/querytable.h"

#include "store/query.h"

TQueryTable::TQueryTable(const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns) {}

void TQueryTable::loadFrom(TQuery& query) {
    // The reset brackets tell attached views that rows and columns changed wholesale rather than
    // cell by cell.
    beginResetModel();
    m_fields = query.columns();
    m_rows.clear();
    for (; !query.eof(); query.next()) {
        QStringList row;
        row.reserve(m_fields.size());
        for (const QString& field : std::as_const(m_fields))
            row.append(query.asText(field));
        m_rows.append(row);
    }
    endResetModel();
}

QString TQueryTable::value(int row, const QString& field) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    // The field is found linearly and ignoring case; a grid column bound to a field the query
    // lacks shows an empty cell.
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return m_rows[row][i];
    return {};
}

int TQueryTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TQueryTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TQueryTable::data(const QModelIndex& index, int role) const {
    // Only the display and tooltip roles return text, so the tooltip repeats the cell.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return value(index.row(), m_columns[index.column()].field);
}

QVariant TQueryTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
