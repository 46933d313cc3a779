#pragma once

// A main-window test's world: a fresh store with the record classes registered, the fake
// register on loopback, and helpers for stored rows, device information replies and the
// dialogs the windows open.

#include "fakeregister.h"
#include "modal.h"
#include "store/bommanager.h"
#include "storetest.h"
#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QSqlQuery>

namespace apptest {

using testmodal::button;

// The body of a device information reply.
inline QByteArray infoBody(quint16 major, quint16 minor, quint16 build, quint16 flags, const QByteArray& serial)
{
    return faketlv::u16(1, quint16(major << 12 | minor)) + faketlv::u16(2, build) + faketlv::u16(3, flags)
           + faketlv::text(6, serial);
}

// Answers the next text input box with `text` (OK) or cancels it.
inline void answerInput(const QString& text, bool ok = true)
{
    testmodal::whenShown<QInputDialog>([text, ok](QInputDialog* dialog) {
        if (!ok) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

struct World {
    TempStore store;
    FakeRegister fake;

    World()
    {
        // What the program's start-up does before any record is read.
        BomManager::instance()->registerClasses();
        fake.start();
    }

    QSqlDatabase db() const { return velmora::db::database(); }

    qint64 addOrg(const QString& name, const QString& inn = QStringLiteral(""))
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into org(name, inn) values (?, ?)"));
        q.addBindValue(name);
        q.addBindValue(inn);
        if (!q.exec())
            qWarning() << q.lastError().text();
        return q.lastInsertId().toLongLong();
    }

    // A stored device; a profile row (with a goods row) too unless `withProfile` is false.
    qint64 addDevice(qint64 orgId, const QString& serial, const QString& version = QStringLiteral("3.64.120"),
                     const QString& ipaddr = QString(), bool withProfile = true)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into device(serial, version, org_id, ipaddr) values (?, ?, ?, ?)"));
        q.addBindValue(serial);
        q.addBindValue(version);
        q.addBindValue(orgId);
        q.addBindValue(ipaddr);
        if (!q.exec())
            qWarning() << q.lastError().text();
        const qint64 id = q.lastInsertId().toLongLong();
        if (withProfile) {
            execSql(db(), QStringLiteral("insert into profile(dev_id, logo) values (%1, zeroblob(8))").arg(id));
            execSql(db(),
                    QStringLiteral("insert into goods(dev_id, intcode, name, dept_id) values (%1, '1', 'Хлеб', 1)")
                        .arg(id));
        }
        return id;
    }

    int count(const QString& table, const QString& where = QStringLiteral("1")) const
    {
        return scalar(db(), QStringLiteral("select count(*) from %1 where %2").arg(table, where)).toInt();
    }

    // Makes every statement of `operation` on `table` fail, as a refusing database would.
    void refuse(const QString& table, const QString& operation)
    {
        execSql(db(),
                QStringLiteral("create trigger refuse_%1_%2 before %2 on %1 begin select raise(abort, 'refused'); end")
                    .arg(table, operation));
    }
    void allow(const QString& table, const QString& operation)
    {
        execSql(db(), QStringLiteral("drop trigger if exists refuse_%1_%2").arg(table, operation));
    }
};

} // namespace apptest
