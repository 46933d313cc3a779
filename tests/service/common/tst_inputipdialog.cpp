/*
 * Tests InputIpDialog, which asks for a device address as a four-part IPv4 address or a host name,
 * with an optional port. MessageBox keeps a record of the boxes shown: init() clears it,
 * answerNext() queues the reply the next box gets, and cleanup() requires every queued answer to
 * be used. Each test must therefore queue exactly one answer per expected box. getAddress() runs
 * the dialog modally, and testmodal::whenShown registers a callback that drives the dialog once it
 * appears.
 */
#include "common/inputipdialog.h"
#include "modal.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestInputIpDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { MessageBox::clear(); }
    void cleanup() { QCOMPARE(MessageBox::pendingAnswers(), 0); }
    void validate_data();
    void validate();
    void typingLimitedByPattern();
    void getAddressAccepted();
    void getAddressCancelled();
};

namespace {
void pressOk(QDialog* dialog)
{
    // Clicking OK runs the dialog's check of the text, which either accepts the dialog or shows an
    // error box and leaves it open.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}
} // namespace

void TestInputIpDialog::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box"); // empty: accepted without a box
    const QString port = QStringLiteral("Некорректный номер порта");
    const QString address = QStringLiteral("Некорректный адрес ККТ");
    // Ports must lie between 1024 and 65535, and a colon needs digits after it. Digits and dots
    // must form a full four-part address, so 192.168.0 is refused rather than taken as a host
    // name. A bad or missing host gives the address box even when a port follows.
    QTest::newRow("address") << "192.168.0.10" << QString();
    QTest::newRow("address and port") << "192.168.0.10:8080" << QString();
    QTest::newRow("lowest port") << "10.0.0.1:1024" << QString();
    QTest::newRow("highest port") << "10.0.0.1:65535" << QString();
    QTest::newRow("host name") << "kassa-1.shop.local" << QString();
    QTest::newRow("host name and port") << "kassa:9000" << QString();
    QTest::newRow("port 80") << "192.168.0.10:80" << port;
    QTest::newRow("port 70000") << "192.168.0.10:70000" << port;
    QTest::newRow("no port digits") << "192.168.0.10:" << port;
    QTest::newRow("port 1023") << "10.0.0.1:1023" << port;
    QTest::newRow("half an address") << "192.168.0" << address;
    QTest::newRow("half an address and port") << "192.168:8080" << address;
    QTest::newRow("nothing") << "" << address;
    QTest::newRow("part above 255") << "256.1.1.1" << address;
    QTest::newRow("bad host name") << "-kassa-" << address;
    QTest::newRow("port without host") << ":8080" << address;
}

void TestInputIpDialog::validate()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    InputIpDialog dialog(nullptr);
    // WA_QuitOnClose is cleared, so closing this dialog cannot end the application when it is the
    // last window.
    QVERIFY(!dialog.testAttribute(Qt::WA_QuitOnClose));
    dialog.edit->setText(text);
    // The answer is queued before the click because the box is shown and answered inside the OK
    // handler. Queuing one for an accepted row would leave it pending and fail cleanup().
    if (!box.isEmpty())
        MessageBox::answerNext(QMessageBox::Ok);
    pressOk(&dialog);
    if (box.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Проверка IP адреса"));
        QCOMPARE(MessageBox::lastShown().text, box);
    }
}

void TestInputIpDialog::typingLimitedByPattern()
{
    InputIpDialog dialog(nullptr);
    // The edit's pattern refuses keystrokes that cannot lead to an address, so typed letters never
    // appear, and a letter after a complete address and port is refused too.
    QTest::keyClicks(dialog.edit, "kassa");
    QCOMPARE(dialog.edit->text(), QString());
    QTest::keyClicks(dialog.edit, "192.168.1.5:8080");
    QCOMPARE(dialog.edit->text(), QStringLiteral("192.168.1.5:8080"));
    QTest::keyClicks(dialog.edit, "x");
    QCOMPARE(dialog.edit->text(), QStringLiteral("192.168.1.5:8080"));
}

void TestInputIpDialog::getAddressAccepted()
{
    QString title, label, placeholder, initial;
    // The callback must be registered before getAddress(), which blocks in the modal loop until
    // the callback closes the dialog.
    testmodal::whenShown<InputIpDialog>([&](InputIpDialog* dialog) {
        title = dialog->windowTitle();
        label = dialog->label->text();
        placeholder = dialog->edit->placeholderText();
        initial = dialog->edit->text();
        dialog->edit->setText("10.1.2.3:9100");
        pressOk(dialog);
    });
    const QString address =
        InputIpDialog::getAddress(nullptr, "Смена адреса ККТ", "Введите адрес:", "kassa.local", "192.168.0.1:8080");
    QCOMPARE(address, QStringLiteral("10.1.2.3:9100"));
    QCOMPARE(title, QStringLiteral("Смена адреса ККТ"));
    QCOMPARE(label, QStringLiteral("Введите адрес:"));
    QCOMPARE(placeholder, QStringLiteral("192.168.0.1:8080"));
    QCOMPARE(initial, QStringLiteral("kassa.local")); // shown unchanged, though not typeable
}

void TestInputIpDialog::getAddressCancelled()
{
    testmodal::whenShown<InputIpDialog>([](InputIpDialog* dialog) {
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    const QString address = InputIpDialog::getAddress(nullptr, "t", "l", "10.0.0.1", "");
    // Cancel yields a null QString rather than the text left in the edit.
    QVERIFY(address.isNull());
}

VELMORA_TEST_GUI_MAIN(TestInputIpDialog)
#include "tst_inputipdialog.moc"
