#pragma once

#include <QIdentityProxyModel>
#include <QList>
#include <QMap>
#include <QVariant>

// A pass-through model that puts a check box on every row's vertical header and remembers
// the checks by the row's key value, so that they survive re-sorting and re-querying of the
// source. A reset of the source clears them.
class CheckBoxProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit CheckBoxProxyModel(int keyColumn, QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    bool hasChecked() const;
    QList<QVariant> checkedKeys() const;
    QList<int> checkedRows() const;

public slots:
    void selectAll(bool state);

private slots:
    void afterModelReset();

private:
    QVariant keyOf(int row) const;
    bool isChecked(int row) const;

    int keyColumn;
    QMap<QVariant, bool> checks;
};
