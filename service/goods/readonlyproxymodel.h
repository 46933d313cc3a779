#pragma once

#include <QIdentityProxyModel>

#include <vector>

// A pass-through model whose listed columns cannot be edited.
class ReadOnlyProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit ReadOnlyProxyModel(QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Source column numbers.
    std::vector<int> readOnlyColumns;
};
