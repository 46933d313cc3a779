#pragma once

// A register for the shift journal's tests: its shift-totals records (command 12) and its
// document memory (command 13) on the fake register, filled from the shared fixtures.

#include "fakemodelsdocuments.h"
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "shiftfixtures.h"

#include <QAbstractItemView>
#include <QTest>

#include <memory>

namespace journaldevice {

using namespace shiftfixtures;

// Firmware identities of the two record layouts.
struct Identity {
    int major, minor, build, country, ffdVersion;
};
constexpr Identity legacyRu{2, 55, 60, 0, 0};
constexpr Identity laterRu{3, 64, 120, 0, 0};
constexpr Identity laterKz{3, 64, 120, 1, 0};

// Shift 3 of 15.03.2024 with its documents at 100 to 400 (opening, a sale of three items, a
// return of one item, closing); shift 5 follows from 500 with its opening only. Between them
// an erased record.
inline Shift shift3()
{
    Shift s;
    s.number = 3;
    s.first = 100;
    s.last = 500;
    s.opened = packed(QDate(2024, 3, 15), QTime(9, 0));
    s.closed = packed(QDate(2024, 3, 15), QTime(21, 30));
    s.documents = 4;
    s.cash = raw(12345.6);
    s.sales = raw(1234.5);
    s.salesReturn = raw(5.5);
    s.counts[Sales] = 1;
    s.counts[SalesReturn] = 1;
    s.payments[Sales][Cash] = raw(1000);
    s.payments[Sales][Electronic] = raw(234.5);
    s.payments[SalesReturn][Cash] = raw(5.5);
    s.depositCount = 2;
    s.deposit = raw(1500.25);
    s.discountCount = 1;
    s.discount = raw(0.5);
    return s;
}

inline Shift shift5()
{
    Shift s;
    s.number = 5;
    s.first = 500;
    s.last = 600;
    s.opened = packed(QDate(2024, 3, 16), QTime(8, 5));
    return s;
}

inline QList<Document> documentsOfShift3()
{
    Document open;
    open.number = 1;
    open.shift = 3;
    open.when = packed(QDate(2024, 3, 15), QTime(9, 0));
    open.user = QStringLiteral("Иванова");

    Document sale = open;
    sale.number = 2;
    sale.when = packed(QDate(2024, 3, 15), QTime(10, 15));
    sale.taxcode = 0x01;
    sale.cash = 1000;
    sale.credit = 234.5;
    sale.change = 0;
    Item a;
    a.dept = 1;
    a.deptName = QStringLiteral("Бакалея");
    a.intcode = QStringLiteral("A1");
    a.name = QStringLiteral("Хлеб \"Бородинский\"");
    a.quantity = 1.5;
    a.price = 10;
    a.discount = 0.5;
    a.taxId = 3;
    Item b;
    b.dept = 2;
    b.name = QStringLiteral("Milk");
    b.quantity = 2;
    b.price = 6000;
    b.taxId = 3;
    Item c;
    c.dept = 1;
    c.intcode = QStringLiteral("C3");
    c.name = QStringLiteral("Сыр");
    c.quantity = 0.25;
    c.price = 40;
    c.taxId = 0;
    sale.items = {a, b, c};

    Document refund = open;
    refund.number = 3;
    refund.when = packed(QDate(2024, 3, 15), QTime(11, 40));
    refund.taxcode = 0x04;
    refund.cash = 5.5;
    Item d;
    d.dept = 3;
    d.name = QStringLiteral("Спички");
    d.quantity = 1;
    d.price = 5.5;
    d.taxId = 2;
    refund.items = {d};

    Document close = open;
    close.number = 4;
    close.when = packed(QDate(2024, 3, 15), QTime(21, 30));
    return {open, sale, refund, close};
}

inline const QList<int>& typesOfShift3()
{
    static const QList<int> types{1, 3, 4, 2};
    return types;
}

inline QByteArray records(bool layout56, const QList<Shift>& shifts)
{
    QByteArray bytes;
    for (const Shift& s : shifts)
        bytes += layout56 ? record56(s) : legacyRecord(s);
    return bytes;
}

inline QByteArray standardRecords(bool layout56)
{
    Shift erased;
    erased.number = -1;
    return records(layout56, {shift3(), erased, shift5()});
}

// A user's double click on a cell: the view acts on a double click that follows a press on
// the same cell.
inline void doubleClick(QAbstractItemView* view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

class Device
{
public:
    // The records handed out in pages of 512 bytes.
    explicit Device(const QByteArray& shiftRecords) : table(std::make_shared<FakePagedTable>(shiftRecords, 512))
    {
        const QList<Document> docs = documentsOfShift3();
        for (int i = 0; i < docs.size(); ++i)
            memory.add(quint32(100 * (i + 1)), quint16(typesOfShift3().at(i)), 100, document(docs.at(i)));
        Document next;
        next.number = 5;
        next.shift = 5;
        memory.add(500, 1, 100, document(next));
        table->install(fake, 12);
        memory.install(fake);
        fake.start();
    }

    QString address() const { return fake.address(); }

    FakeDocumentMemory memory{4096, 64};
    std::shared_ptr<FakePagedTable> table;
    FakeRegister fake; // stopped first: its handlers use the two models above
};

} // namespace journaldevice
