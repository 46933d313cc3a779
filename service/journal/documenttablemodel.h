#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

class BomConfig;
class ShiftDocument;

// The fiscal documents of one shift, one row per document in the order the device sent them.
// Tax-system names come from the device's own strategy bundle.
class DocumentTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NumberColumn,
        TypeColumn,
        ShiftColumn,
        DateColumn,
        CashierColumn,
        TaxSystemColumn,
        SumColumn,
        ColumnCount
    };

    DocumentTableModel(int major, int minor, int build, int country, int ffdVersion, QObject* parent = nullptr);
    ~DocumentTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setDocuments(const QList<QSharedPointer<ShiftDocument>>& documents);
    // Null for a row outside the list.
    QSharedPointer<ShiftDocument> document(int row) const;
    const QList<QSharedPointer<ShiftDocument>>& documents() const { return list; }

    // The name of a document type as the device numbers them (1 to 16); empty for any other.
    QString typeName(int type) const;

private:
    QStringList typeNames;
    QList<QSharedPointer<ShiftDocument>> list;
    std::shared_ptr<BomConfig> bomConfig;
};
