#pragma once

// A tools-window test's world: a fresh store with one organisation, the fake register on
// loopback, and helpers to reach the buttons and dialogs a window opens.

#include "fakeregister.h"
#include "modal.h"
#include "store/bommanager.h"
#include "storetest.h"
#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

namespace toolstest {

using testmodal::button;

struct World {
    TempStore store;
    FakeRegister fake;
    qint64 orgId = 0;

    World()
    {
        // What the program's start-up does before any record is read.
        BomManager::instance()->registerClasses();
        fake.start();
        execSql(velmora::db::database(), QStringLiteral("insert into org(name, inn) values ('Орг', '7700000001')"));
        orgId = scalar(velmora::db::database(), QStringLiteral("select max(id) from org")).toLongLong();
    }

    QString address() const { return fake.address(); }

    // A stored device; a profile row too unless `withProfile` is false.
    qint64 addDevice(const QString& serial, const QString& version, const QString& ipaddr, bool withProfile = true,
                     const QByteArray& logo = QByteArray(8, '\0'))
    {
        QSqlQuery q(velmora::db::database());
        q.prepare(QStringLiteral("insert into device(serial, version, org_id, ipaddr) values (?, ?, ?, ?)"));
        q.addBindValue(serial);
        q.addBindValue(version);
        q.addBindValue(orgId);
        q.addBindValue(ipaddr);
        if (!q.exec())
            qWarning() << q.lastError().text();
        const qint64 id = q.lastInsertId().toLongLong();
        if (withProfile) {
            QSqlQuery p(velmora::db::database());
            p.prepare(QStringLiteral("insert into profile(dev_id, logo) values (?, ?)"));
            p.addBindValue(id);
            p.addBindValue(logo);
            if (!p.exec())
                qWarning() << p.lastError().text();
        }
        return id;
    }

    QByteArray storedLogo(qint64 deviceId) const
    {
        return scalar(velmora::db::database(),
                      QStringLiteral("select logo from profile where dev_id = %1").arg(deviceId))
            .toByteArray();
    }
};

// Cancels the next progress dialog a query runner shows.
inline void cancelProgress()
{
    testmodal::whenShown<QProgressDialog>([](QProgressDialog* dialog) { dialog->cancel(); });
}

} // namespace toolstest
