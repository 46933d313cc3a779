#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSharedPointer>

#include <memory>

class BomConfig;
class ShiftDocumentItem;

// The receipt items of one document, in the document's own item order. VAT names come from
// the device's strategy bundle as valid on the document's date.
class DocumentModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        IntcodeColumn,
        NameColumn,
        DeptColumn,
        VatColumn,
        PriceColumn,
        QuantityColumn,
        SumColumn,
        DiscountColumn,
        TotalColumn,
        ColumnCount
    };

    DocumentModel(int major, int minor, int build, int country, int ffdVersion, QObject* parent = nullptr);
    ~DocumentModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setItems(const QList<QSharedPointer<ShiftDocumentItem>>& items, const QDate& documentDate);

private:
    QList<QSharedPointer<ShiftDocumentItem>> list;
    QDate date;
    std::shared_ptr<BomConfig> bomConfig;
};
