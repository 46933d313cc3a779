/*
 * Converts between device user records and table rows, and checks and repairs those rows.
 * listedRecords picks the records without the hidden bit. Both listedItems and storeItems go
 * through it, so row k pairs with the k-th listed record as long as no hidden bit changes in
 * between. issues and repair read codes and INNs through the model's edit role and apply the same
 * rules: no repeated non-empty code, a valid barcode and a valid INN.
 */
#include "userrules.h"

#include "common/checks.h"
#include "model/bomconfig.h"
#include "model/devusers.h"

#include <QSet>

namespace userrules {

namespace {

// Reads the edit-role value, so the checks see the stored text and not the display text.
QString editText(const UserTableModel53& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::EditRole).toString();
}

bool innValid(const BomConfig& config, const QString& inn)
{
    const QByteArray text = inn.toLatin1();
    // With no innCheck function in the config every INN passes. Otherwise the INN's Latin-1 bytes
    // are passed to it.
    return !config.innCheck || config.innCheck(text.constData(), true);
}

bool codeValid(const QString& code)
{
    return isValidBarcode(code.toUtf8().constData(), true);
}

} // namespace

QList<int> listedRecords(const DevUsers& users)
{
    QList<int> out;
    for (int i = 0; i < users.users.size(); ++i)
        if (!(users.users.at(i).flags & HiddenFlag))
            out.append(i);
    return out;
}

UserItem itemFromRecord(const DevUser& r)
{
    UserItem u;
    // Each text is decoded with the record's own conv and bounded by the size of its field.
    u.name = fromDeviceText(r.conv, r.shortName, sizeof r.shortName);
    u.code = fromDeviceText(r.conv, r.userCode, sizeof r.userCode);
    u.inn = fromDeviceText(r.conv, r.userInn, sizeof r.userInn);
    u.fullName = fromDeviceText(r.conv, r.fullName, sizeof r.fullName);
    u.password = fromDeviceText(r.conv, r.password, sizeof r.password);
    u.role = r.rights;
    u.position = r.jobTitle;
    // Only ActiveFlag is read. The other flag bits stay in the record untouched.
    u.active = r.flags & ActiveFlag;
    return u;
}

void itemToRecord(const UserItem& u, DevUser& r)
{
    toDeviceText(r.conv, u.name.trimmed(), r.shortName, sizeof r.shortName);
    toDeviceText(r.conv, u.code.trimmed(), r.userCode, sizeof r.userCode);
    toDeviceText(r.conv, u.inn.trimmed(), r.userInn, sizeof r.userInn);
    toDeviceText(r.conv, u.fullName.trimmed(), r.fullName, sizeof r.fullName);
    // The password is not trimmed, so its leading and trailing spaces are kept.
    toDeviceText(r.conv, u.password, r.password, sizeof r.password);
    r.rights = quint8(u.role);
    r.jobTitle = quint8(u.position);
    // Clears and then re-sets the active bit, always adds the stored bit and keeps every other
    // bit. For example, flags 0x000C written for an inactive user become 0x0009.
    r.flags = quint16((r.flags & ~ActiveFlag) | (u.active ? ActiveFlag : 0) | StoredFlag);
}

QList<UserItem> listedItems(const DevUsers& users)
{
    QList<UserItem> out;
    for (int i : listedRecords(users))
        out.append(itemFromRecord(users.users.at(i)));
    return out;
}

void storeItems(const QList<UserItem>& rows, DevUsers& users)
{
    const QList<int> listed = listedRecords(users);
    // Extra rows are dropped, and listed records beyond the rows keep their old contents.
    for (int k = 0; k < rows.size() && k < listed.size(); ++k)
        itemToRecord(rows.at(k), users.users[listed.at(k)]);
}

int defaultCashierRow(int number, int rows)
{
    // For example, number 3 with 5 rows gives row 2, while 0 or 6 gives -1.
    return number > 0 && number <= rows ? number - 1 : -1;
}

quint8 defaultCashierNumber(int row)
{
    // Row 2 gives 3. Row -1 gives 0, and so does row 255 or above, because the number must fit in
    // a byte.
    return row >= 0 && row < 255 ? quint8(row + 1) : 0;
}

PageIssues issues(const UserTableModel53& model, int defaultRow, const BomConfig& config)
{
    PageIssues out;
    const QList<UserItem>& rows = model.users();
    // An empty combo gives -1, which lands here.
    if (defaultRow < 0 || defaultRow >= rows.size()) {
        out.append(PageIssue::control(DefaultCashierCombo, 3, QString::fromUtf8("Не установлен кассир по умолчанию")));
    } else if (!rows.at(defaultRow).active) {
        out.append(PageIssue::control(
            UserTable, 2,
            QString::fromUtf8("Пользователь по умолчанию (%1) не активен").arg(rows.at(defaultRow).name)));
    }

    QSet<QString> seen;
    for (int row = 0; row < rows.size(); ++row) {
        const QString code = editText(model, row, UserTableModel53::Code);
        const QString inn = editText(model, row, UserTableModel53::Inn);
        // Empty codes are not compared, so several rows without a code do not clash. The first row
        // holding a code is never flagged as a duplicate; only later rows are.
        if (!code.isEmpty()) {
            if (seen.contains(code))
                out.append(PageIssue::cell(row, UserTableModel53::Code, 3,
                                           QString::fromUtf8("Дублирование Штрихкода %1").arg(code)));
            else
                seen.insert(code);
        }
        // This check runs on every code, duplicates included, so one row can get two code issues.
        if (!codeValid(code))
            out.append(PageIssue::cell(row, UserTableModel53::Code, 3,
                                       QString::fromUtf8("Штрихкод содержит некорректное значение %1").arg(code)));
        if (!innValid(config, inn))
            out.append(PageIssue::cell(row, UserTableModel53::Inn, 3,
                                       QString::fromUtf8("ИНН содержит некорректное значение %1").arg(inn)));
    }
    return out;
}

void repair(UserTableModel53& model, const BomConfig& config)
{
    QSet<QString> seen;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex codeIndex = model.index(row, UserTableModel53::Code);
        const QString code = editText(model, row, UserTableModel53::Code);
        if (!code.isEmpty()) {
            // The first row with a code keeps it, and each later repeat is emptied. The next check
            // still sees the text read before the emptying.
            if (seen.contains(code))
                model.setData(codeIndex, QString());
            else
                seen.insert(code);
        }
        if (!codeValid(code))
            model.setData(codeIndex, QString());
        if (!innValid(config, editText(model, row, UserTableModel53::Inn)))
            model.setData(model.index(row, UserTableModel53::Inn), QString());
    }
}

} // namespace userrules
