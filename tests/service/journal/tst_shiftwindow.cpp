// The shift window: the totals of a shift record, the payment rows by country, the documents
// read from the fake register with the items of the selected one, and the errors of the read.

#include "common/appsettings.h"
#include "common/netqueryobject.h"
#include "journal/documentmodel.h"
#include "journal/documenttablemodel.h"
#include "journal/shiftcorrectionbox.h"
#include "journal/shiftpaymentbox.h"
#include "journal/shifttotalbox.h"
#include "journal/shiftwindow.h"
#include "journaldevice.h"
#include "model/bomconfigfactory.h"
#include "model/shiftrecords.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace journaldevice;

namespace {

// Encodes one shift with records(), using the larger layout when the identity's minor is above 55.
// It then reads the shift back through the shift description BomConfigFactory builds for that
// identity. value(0) yields a null pointer when nothing was read.
QSharedPointer<BomShift> recordOf(const Shift& s, const Identity& id)
{
    const QByteArray bytes = records(id.minor > 55, {s});
    auto bundle = BomConfigFactory::instance()->create(id.major, id.minor, id.build, id.country, id.ffdVersion);
    return readShiftRecords(*bundle->shift, bytes).value(0);
}

std::unique_ptr<ShiftWindow> windowFor(const Identity& id)
{
    // Owned by the slot; the arguments are the identity fields in the constructor's order.
    return std::make_unique<ShiftWindow>(id.major, id.minor, id.build, id.country, id.ffdVersion);
}

// Captions and texts of the visible rows of a panel's form.
QStringList formRows(QWidget* panel)
{
    QStringList rows;
    // Only the QFormLayout that findChild returns under the panel is read.
    auto* form = panel->findChild<QFormLayout*>();
    for (int r = 0; r < form->rowCount(); ++r) {
        auto* caption = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        auto* value = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
        // Caption and value are joined with nothing between them, so the caption "Всего:" and the
        // value "1" give "Всего:1". Both items must be QLabels.
        rows << caption->text() + value->text();
    }
    return rows;
}

// The documents read of a window has ended (its runner is gone with its query).
bool readEnded(const ShiftWindow& window)
{
    // qWaitFor keeps the event loop running for up to its default five seconds, letting the query
    // finish and be deleted. It returns false if a query object is still there then.
    return QTest::qWaitFor([&window]() { return window.findChildren<NetQueryObject*>().isEmpty(); });
}

QByteArray fileBytes(const QString& path)
{
    // Returns a marker text when the file can't be opened, so a file never written is told apart
    // from an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Every slot that calls setShift starts a documents read on a fake device, and waits for it with
// readEnded before the window goes.
class TestShiftWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void totals_data();
    void totals();
    void hiddenGroups_data();
    void hiddenGroups();
    void paymentRows_data();
    void paymentRows();
    void documentsAndItems();
    void documentsReadError();
    void damagedDocumentsReply();
    void exportBeforeDocuments();

private:
    QTemporaryDir work;
};

// Clears the scripted answers and the record of shown boxes; cleanup then checks both answer
// queues were used up.
void TestShiftWindow::init()
{
    MessageBox::clear();
    FileDialog::clear();
}

void TestShiftWindow::cleanup()
{
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    QCOMPARE(FileDialog::pendingAnswers(), 0);
}

void TestShiftWindow::construction()
{
    auto window = windowFor(legacyRu);
    // No title until setShift gives the window a shift.
    QVERIFY(window->windowTitle().isEmpty());
    QCOMPARE(window->tabs()->count(), 2);
    QCOMPARE(window->tabs()->tabText(0), QStringLiteral("Итоги смены"));
    QCOMPARE(window->tabs()->tabText(1), QStringLiteral("Документы"));
    // The totals tab is current at first.
    QCOMPARE(window->tabs()->currentIndex(), 0);
    auto* button = window->findChild<QToolButton*>(QStringLiteral("saveButton"));
    QCOMPARE(button->toolTip(), QStringLiteral("Сохранить в файл"));
    // InstantPopup opens the menu on any click of the button, so the two export choices are
    // reached only through it.
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    QStringList actions;
    for (QAction* a : button->menu()->actions())
        actions << a->text();
    QCOMPARE(actions, (QStringList{"Кратко", "Детально"}));
    QStringList titles;
    // Group values 0 to GroupCount - 1 give the titles in this order, which the visible lists of
    // hiddenGroups follow too.
    for (int g = 0; g < ShiftWindow::GroupCount; ++g)
        titles << window->groupBox(ShiftWindow::Group(g))->title();
    QCOMPARE(titles, (QStringList{"Приход", "Возврат прихода", "Расход", "Возврат расхода", "Коррекция прихода",
                                  "Коррекция расхода"}));
    QCOMPARE(formRows(window->totalBox(ShiftWindow::SalesGroup)), (QStringList{"Всего:", "Сумма:"}));
    // Correction boxes have three rows where total boxes have two.
    QCOMPARE(formRows(window->correctionBox(ShiftWindow::SalesCorrectionGroup)),
             (QStringList{"Всего самост.:", "Всего предпис.:", "Сумма:"}));
    QCOMPARE(window->documentsModel()->rowCount(), 0);
    QCOMPARE(window->itemsModel()->rowCount(), 0);
}

void TestShiftWindow::totals_data()
{
    QTest::addColumn<bool>("layout56");
    // Both record layouts, each with its matching identity, must show the same totals.
    QTest::newRow("legacy") << false;
    QTest::newRow("2048-byte") << true;
}

void TestShiftWindow::totals()
{
    QFETCH(bool, layout56);
    const Identity id = layout56 ? laterRu : legacyRu;
    Shift s = shift3();
    // A zero count turns its row into "нет" instead of "N на сумму …".
    s.withdrawCount = 0;
    s.markupCount = 3;
    // Large enough that general notation switches to an exponent: 1234567.5, kept to six
    // significant digits, shows as 1.23457e+06.
    s.markup = raw(1234567.5);
    s.counts[Purchases] = 2;
    s.purchases = raw(99.99);
    // Postpay fills the Кредитом row and Prepay the Авансом row of the purchases box, as the check
    // below expects.
    s.payments[Purchases][Postpay] = raw(50);
    s.payments[Purchases][Prepay] = raw(49.99);
    s.payments[Purchases][Other] = raw(0.01);
    s.correctionsByOrder[1] = 1;
    // Index 1 is the purchases side. 1234.5678 appears as 1234.56 in the purchases correction box,
    // next to the one correction by order.
    s.correctionSum[1] = raw(1234.5678);
    s.correctionPayments[1][Electronic] = raw(1234.56);
    auto window = windowFor(id);
    // A device with no records is only there for an address, since setShift starts the documents
    // read against it at once.
    Device device{QByteArray()};
    // setShift both shows the window and starts the documents read, so the slot waits for
    // readEnded before the window is destroyed.
    window->setShift(device.address(), QStringLiteral("0001"), recordOf(s, id));
    QVERIFY(window->isVisible());

    QStringList form;
    // One text per TotalRow in enum order, matched against the list below.
    for (int r = 0; r < ShiftWindow::TotalRowCount; ++r)
        form << window->totalLabel(ShiftWindow::TotalRow(r))->text();
    // C locale: short date-times with seconds; counts and sums in a label's general notation.
    QCOMPARE(form, (QStringList{"3", "15 Mar 2024 09:00:00", "15 Mar 2024 21:30:00", "4", "12345.6",
                                "2 на сумму 1500.25", "нет", "1 на сумму 0.5", "3 на сумму 1.23457e+06"}));

    // Sales come from shift3() unchanged; only the purchase and correction fields were altered
    // above.
    QCOMPARE(formRows(window->totalBox(ShiftWindow::SalesGroup)), (QStringList{"Всего:1", "Сумма:1234.50"}));
    QCOMPARE(formRows(window->paymentBox(ShiftWindow::SalesGroup)),
             (QStringList{"Наличными:1000.00", "Электронными:234.50", "Кредитом:0.00", "Авансом:0.00", "Другое:0.00"}));
    QCOMPARE(formRows(window->paymentBox(ShiftWindow::PurchasesGroup)),
             (QStringList{"Наличными:0.00", "Электронными:0.00", "Кредитом:50.00", "Авансом:49.99", "Другое:0.01"}));
    QCOMPARE(formRows(window->correctionBox(ShiftWindow::PurchasesCorrectionGroup)),
             (QStringList{"Всего самост.:0", "Всего предпис.:1", "Сумма:1234.56"}));
    QCOMPARE(formRows(window->paymentBox(ShiftWindow::PurchasesCorrectionGroup)).at(1),
             QStringLiteral("Электронными:1234.56"));
    // Shown because the shift now has a purchases correction by order.
    QCOMPARE(window->groupBox(ShiftWindow::PurchasesCorrectionGroup)->isVisible(), true);
    QVERIFY(readEnded(*window));

    // An open shift has no closing time.
    s.closed = 0;
    auto open = windowFor(id);
    open->setShift(device.address(), QStringLiteral("0001"), recordOf(s, id));
    QCOMPARE(open->totalLabel(ShiftWindow::ClosedRow)->text(), QString());
    QVERIFY(readEnded(*open));
}

void TestShiftWindow::hiddenGroups_data()
{
    QTest::addColumn<QList<int>>("counts");      // sales, returns, purchases, purchase returns
    QTest::addColumn<QList<int>>("corrections"); // sales independent, by order, purchases independent, by order
    QTest::addColumn<QList<bool>>("visible");
    // The visible lists follow group order: sales, returns, purchases, purchase returns, then
    // sales corrections and purchases corrections.
    QTest::newRow("sales and returns only")
        << QList<int>{1, 1, 0, 0} << QList<int>{0, 0, 0, 0} << QList<bool>{true, true, false, false, false, false};
    QTest::newRow("purchases only") << QList<int>{0, 0, 5, 0} << QList<int>{0, 0, 0, 0}
                                    << QList<bool>{false, false, true, false, false, false};
    // Worked through: a purchase return count of 1 shows group 3, an independent sales correction
    // shows the sales correction group, and 2 purchases corrections by order show the purchases
    // correction group.
    QTest::newRow("corrections independent and by order")
        << QList<int>{0, 0, 0, 1} << QList<int>{1, 0, 0, 2} << QList<bool>{false, false, false, true, true, true};
    QTest::newRow("nothing") << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0}
                             << QList<bool>{false, false, false, false, false, false};
}

void TestShiftWindow::hiddenGroups()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, corrections);
    QFETCH(QList<bool>, visible);
    Shift s = shift3();
    // The four counts go into the operations in index order.
    for (int op = 0; op < 4; ++op)
        s.counts[op] = quint16(counts.at(op));
    for (int c = 0; c < 2; ++c) {
        // Even data positions are independent corrections and odd ones are corrections by order. c
        // is 0 for sales and 1 for purchases, so position 3 is purchases by order.
        s.corrections[c] = quint16(corrections.at(2 * c));
        s.correctionsByOrder[c] = quint16(corrections.at(2 * c + 1));
    }
    auto window = windowFor(laterRu);
    Device device{QByteArray()};
    // An empty serial is accepted; only visibility is checked here.
    window->setShift(device.address(), QString(), recordOf(s, laterRu));
    QList<bool> shown;
    for (int g = 0; g < ShiftWindow::GroupCount; ++g)
        shown << window->groupBox(ShiftWindow::Group(g))->isVisible();
    QCOMPARE(shown, visible);
    QVERIFY(readEnded(*window));
}

void TestShiftWindow::paymentRows_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QStringList>("rows");
    // The five values 1 to 5 go to the rows in order, with prepay fourth.
    QTest::newRow("Russia") << 0
                            << QStringList{"Наличными:1.00", "Электронными:2.00", "Кредитом:3.00", "Авансом:4.00",
                                           "Другое:5.00"};
    // For country 1 the second row reads Картой and there is no prepay row, so the fifth value, 5,
    // appears under Тарой as the fourth of four rows.
    QTest::newRow("Kazakhstan") << 1 << QStringList{"Наличными:1.00", "Картой:2.00", "Кредитом:3.00", "Тарой:5.00"};
}

void TestShiftWindow::paymentRows()
{
    QFETCH(int, country);
    QFETCH(QStringList, rows);
    // The top-level parent owns and deletes the box. Showing it makes isVisible meaningful for the
    // box's labels.
    QWidget top;
    auto* box = new ShiftPaymentBox(3, 64, 120, country, 0, &top);
    box->setPayments(1, 2, 3, 4, 5);
    top.show();
    QCOMPARE(formRows(box), rows);
    // The prepay label is written even where it has no row.
    QCOMPARE(box->label(ShiftPaymentBox::Prepay)->text(), QStringLiteral("4.00"));
    // The prepay label is visible except for country 1.
    QCOMPARE(box->label(ShiftPaymentBox::Prepay)->isVisible(), country != 1);
}

void TestShiftWindow::documentsAndItems()
{
    // Larger records with the later identity; the documents read starts within setShift.
    Device device(standardRecords(true));
    auto window = windowFor(laterRu);
    window->setShift(device.address(), QStringLiteral("0001"), recordOf(shift3(), laterRu));
    DocumentTableModel* documents = window->documentsModel();
    // Four documents for shift 3, waited for because the read finishes after setShift returns.
    QTRY_COMPARE(documents->rowCount(), 4);
    QVERIFY(readEnded(*window));
    QVERIFY(MessageBox::shown().isEmpty());
    QStringList kinds;
    for (int r = 0; r < 4; ++r)
        kinds << documents->index(r, DocumentTableModel::TypeColumn).data().toString();
    QCOMPARE(kinds, (QStringList{"Открытие смены", "Приход", "Возврат прихода", "Закрытие смены"}));
    QCOMPARE(documents->index(1, DocumentTableModel::TaxSystemColumn).data().toString(), QStringLiteral("ОСН"));
    QCOMPARE(documents->index(1, DocumentTableModel::SumColumn).data().toString(), QStringLiteral("1234.50"));
    // The request names the shift and its two addresses.
    const FakeRequest first = device.fake.requests(13).first();
    QCOMPARE(first.uintValue(44), quint64(100));
    QCOMPARE(first.uintValue(45), quint64(500));
    QCOMPARE(first.serial, QByteArray("0001"));

    QTableView* view = window->documentsView();
    DocumentModel* items = window->itemsModel();
    QCOMPARE(items->rowCount(), 0);
    // Changing the current document fills the items model at once, with no waiting.
    view->setCurrentIndex(documents->index(1, 0));
    QCOMPARE(items->rowCount(), 3);
    QCOMPARE(items->index(0, DocumentModel::NameColumn).data().toString(), QStringLiteral("Сыр"));
    // The quotes inside the name are kept as they are.
    QCOMPARE(items->index(2, DocumentModel::NameColumn).data().toString(), QStringLiteral("Хлеб \"Бородинский\""));
    QCOMPARE(items->index(2, DocumentModel::VatColumn).data().toString(), QStringLiteral("НДС 20%"));
    QCOMPARE(items->index(2, DocumentModel::TotalColumn).data().toString(), QStringLiteral("14.50"));
    view->setCurrentIndex(documents->index(2, 0));
    QCOMPARE(items->rowCount(), 1);
    // The third document carries a single item with a different VAT rate from the second
    // document's third item.
    QCOMPARE(items->index(0, DocumentModel::VatColumn).data().toString(), QStringLiteral("НДС 10%"));
    // A document without items empties the items table.
    view->setCurrentIndex(documents->index(3, 0));
    QCOMPARE(items->rowCount(), 0);
}

void TestShiftWindow::documentsReadError()
{
    Device device{QByteArray()};
    // Every request under code 13 gets status 3, which the box reports with the same operation
    // error text the journal shows.
    device.fake.setHandler(13, [](const FakeRequest&) { return FakeReply::withStatus(3); });
    auto window = windowFor(legacyRu);
    // Queued before setShift, because the error box comes up as the read finishes, with no later
    // point for the slot to answer it.
    MessageBox::answerNext(QMessageBox::Ok);
    window->setShift(device.address(), QStringLiteral("0001"), recordOf(shift3(), legacyRu));
    // The read runs without a progress dialog: the totals are there at once.
    QCOMPARE(window->totalLabel(ShiftWindow::NumberRow)->text(), QStringLiteral("3"));
    // QTRY waits for the box, since the read ends after setShift has returned.
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка сменных документов"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка выполнения операции"));
    // The failed read leaves no documents.
    QCOMPARE(window->documentsModel()->rowCount(), 0);
    QVERIFY(readEnded(*window));
}

void TestShiftWindow::damagedDocumentsReply()
{
    Device device(standardRecords(false));
    auto window = windowFor(legacyRu);
    window->setShift(device.address(), QStringLiteral("0001"), recordOf(shift3(), legacyRu));
    QTRY_COMPARE(window->documentsModel()->rowCount(), 4);
    QVERIFY(readEnded(*window));

    // A reply of the wrong shape is reported and leaves the documents as they were.
    MessageBox::answerNext(QMessageBox::Ok);
    // invokeMethod calls the method by name in this thread, so the box is shown before the call
    // returns and can be counted without waiting.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "parseDocumentData",
                                      Q_ARG(QByteArray, QByteArray("[{\"type\":3,\"data\":\"%%\"}]"))));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка сменных документов"));
    // Documents are counted from 1, so the first entry of the reply is document 1.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Документ 1 в ответе ККТ повреждён"));
    QCOMPARE(window->documentsModel()->rowCount(), 4);
    // An empty reply (a shift without documents) changes nothing and shows nothing.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "parseDocumentData", Q_ARG(QByteArray, QByteArray())));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(window->documentsModel()->rowCount(), 4);
}

void TestShiftWindow::exportBeforeDocuments()
{
    Device device{QByteArray()};
    // A silent handler keeps the documents read waiting, so the exports run while no documents
    // have arrived.
    device.fake.setHandler(13, [](const FakeRequest&) { return FakeReply::make(FakeReply::Silent); });
    auto window = windowFor(legacyRu);
    window->setShift(device.address(), QStringLiteral("0001"), recordOf(shift3(), legacyRu));
    const QString summary = work.filePath(QStringLiteral("summary.csv"));
    const QString details = work.filePath(QStringLiteral("details.csv"));
    FileDialog::answerNext(summary);
    // Answers are taken in order: the first for "Кратко", the second for "Детально".
    FileDialog::answerNext(details);
    auto* menu = window->findChild<QToolButton*>(QStringLiteral("saveButton"))->menu();
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    // With no documents, each export holds only its header line.
    QCOMPARE(fileBytes(summary),
             QByteArray("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;cash;credit;postpay;prepay;other\n"));
    QCOMPARE(fileBytes(details), QByteArray("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;dept_id;intcode;"
                                            "name;quantity;price;discount;total;tax_id;tax_value\n"));
    // The device goes away without answering: the read ends with a network error.
    MessageBox::answerNext(QMessageBox::Ok);
    // Stopping the fake drops the connection the read is waiting on.
    device.fake.stop();
    QVERIFY(readEnded(*window));
    // The Ok queued above answered this box.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка сети"));
    QCOMPARE(window->documentsModel()->rowCount(), 0);
}

VELMORA_TEST_GUI_MAIN(TestShiftWindow)
#include "tst_shiftwindow.moc"
