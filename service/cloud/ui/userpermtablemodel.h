#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

// One account shown in the permissions widget.
struct AccountEntry {
    qint64 id = 0;
    QString name;
};

// The accounts of one organisation or device, each shown by its name or, without one, by
// its login.
class UserPermTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit UserPermTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the accounts from an array of account records; elements that are not
    // accounts are skipped. A body that is not an array keeps the current list.
    void setAccounts(const QByteArray& json);
    // The entry of the index's row; an empty entry (id 0) for an index outside the list.
    AccountEntry accountAt(const QModelIndex& index) const;

private:
    QList<QSharedPointer<AccountEntry>> rows;
};
