#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TQuery;

// The grids' in-memory table: a copy of every column and row of a query, shown read-only through the
// grid's columns, each bound to a field by name.
class TQueryTable : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        QString field;
        int width = 100;
    };

    TQueryTable(const QList<Column>& columns, QObject* parent = nullptr);

    // Replaces the fields and rows by those of the query, from its current row to its end.
    void loadFrom(TQuery& query);
    int RecordCount() const { return int(m_rows.size()); }
    // A field's text in a row; empty for a null value or an unknown field.
    QString value(int row, const QString& field) const;
    const QList<Column>& gridColumns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    QStringList m_fields;
    QList<QStringList> m_rows;
};
