#pragma once

#include "model/bomconfig.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One department as the departments table edits it.
struct DeptItem {
    QString name;
    int vat = 0; // 1-based VAT code of the model, 0 none
    int tax = 0; // one tax-system bit, 0 none
};

// The departments table: name, VAT rate, tax system.
class DeptTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Vat, Tax, ColumnCount };

    DeptTableModel(int major, int minor, int build, int country, int ffdVersion, QObject* parent = nullptr);
    ~DeptTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setDepartments(int major, int minor, int build, int country, int ffdVersion, const QList<DeptItem>& rows);
    const QList<DeptItem>& departments() const { return rows; }
    // The model's VAT names as of today, by VAT code − 1.
    QStringList vatNames() const;

private:
    std::unique_ptr<BomConfig> config;
    QList<DeptItem> rows;
};
