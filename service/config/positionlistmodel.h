#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The eight job titles.
class PositionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PositionListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Refuses a value equal to the current one and a blank one; keeps the text as entered.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setNames(const QStringList& names);
    const QStringList& names() const { return list; }

private:
    QStringList list;
};
