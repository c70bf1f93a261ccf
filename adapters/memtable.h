#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

// In-memory table (the grids' data set): named fields and a copy of rows, shown read-only by the
// grid views bound to it. Closing it empties it.
class TMemTableEh : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Field {
        QString name;
        QString caption;
        int width = 100; // the grid's design width; 0: kept but not shown
    };

    TMemTableEh(QObject* owner, const QString& name, const QList<Field>& fields);

    int fieldIndex(const QString& name) const;
    const QList<Field>& fields() const { return m_fields; }

    bool Active() const { return m_active; }
    void Open();
    void Close();
    // Replaces every row (rows hold the fields in their order).
    void loadRows(const QList<QVariantList>& rows);
    void appendRow(const QVariantList& row);
    int RecordCount() const { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) const;
    // A field's text in a row; empty for a null value, an unknown field or a row out of range.
    QString text(int row, const QString& field) const { return value(row, field).toString(); }
    void setValue(int row, const QString& field, const QVariant& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Field> m_fields;
    QList<QVariantList> m_rows;
    bool m_active = false;
};
