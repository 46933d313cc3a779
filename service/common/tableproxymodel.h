#pragma once

#include <QIdentityProxyModel>

// Gives the main tables their font and, when read-only, keeps every cell from being edited.
class TableProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit TableProxyModel(bool readOnly, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static QFont tableFont();

    const bool readOnly;
};
