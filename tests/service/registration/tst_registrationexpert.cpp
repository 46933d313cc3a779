/*
 * Drives the registration data editor dialog against a FakeRegister that is created and started in
 * init and deleted in cleanup. The MessageBox stub records each box shown and hands out answers
 * queued in advance; cleanup demands that every queued answer was used. Each test fills the dialog
 * through setData and clicks the write button. It then checks three things: what the fake received
 * under command 11, the last box shown, and the dialog result. The number is checked before any
 * connection is made, and device replies cover success, busy answers followed by a failing status,
 * and a reply that never comes and is cancelled from the progress dialog.
 */
#include "fakeregister.h"
#include "modal.h"
#include "regfixture.h"
#include "registration/iconlabel.h"
#include "registration/registrationexpert.h"
#include "testenv.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace regfixture;

namespace {

// Shared values; Inn is always passed as the stored INN, and some rows show a different one.
const QString Serial = QStringLiteral("0011223344");
const QString Inn = QStringLiteral("7707083893");
const QString FdNumber = QStringLiteral("9999078900012345");

} // namespace

class TestRegistrationExpert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void write_data();
    void write();
    void deviceError();
    void cancel();
    void screenshots();

private:
    // Owned by the test and replaced for each row in init.
    FakeRegister* fake = nullptr;
};

void TestRegistrationExpert::init()
{
    // Drops boxes and answers left over from the previous row.
    MessageBox::clear();
    fake = new FakeRegister;
    // A zero result from start fails the row before the dialog is built.
    QVERIFY(fake->start() != 0);
}

void TestRegistrationExpert::cleanup()
{
    // Torn down before the check: a failed row must not leave its register running.
    delete fake;
    fake = nullptr;
    // A leftover answer means a box the row expected was never shown.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestRegistrationExpert::layout_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("buttonText");
    // Country 0 captions the drive number НФН and country 1 captions it ИНМ; the write button text
    // follows the caption.
    QTest::newRow("Russia") << 0 << QStringLiteral("НФН:") << QStringLiteral(" РНМ и НФН выгрузить в ККТ ");
    QTest::newRow("Kazakhstan") << 1 << QStringLiteral("ИНМ:") << QStringLiteral(" РНМ и ИНМ выгрузить в ККТ ");
}

void TestRegistrationExpert::layout()
{
    QFETCH(int, country);
    QFETCH(QString, caption);
    QFETCH(QString, buttonText);
    RegistrationExpert dialog(3, 64, 120, country, 2);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Правка регистрационных данных ККТ"));
    QCOMPARE(dialog.fdNumberCaption()->text(), caption);
    QCOMPARE(dialog.writeButton()->text(), buttonText);
    QCOMPARE(dialog.serialLabel()->styleSheet(), QStringLiteral("QLabel { font-weight: bold; }"));
    QCOMPARE(dialog.innLabel()->textLabel()->styleSheet(), QStringLiteral("QLabel { font-weight: bold; }"));
    auto* form = dialog.findChild<QFormLayout*>();
    QVERIFY(form);
    // Form captions are right-aligned.
    QVERIFY(form->labelAlignment() & Qt::AlignRight);

    RegistrationData data;
    data.regNumber = QStringLiteral("0000000001012345");
    data.fdSerial = FdNumber;
    // The third argument is the INN shown and the fourth is the stored one; when they are equal,
    // no icon marks the INN label.
    dialog.setData(7, Serial, Inn, Inn, data, fake->address());
    QCOMPARE(dialog.regNumberEdit()->text(), data.regNumber);
    QCOMPARE(dialog.fdNumberEdit()->text(), FdNumber);
    QCOMPARE(dialog.serialLabel()->text(), Serial);
    QCOMPARE(dialog.innLabel()->text(), Inn);
    QVERIFY(!dialog.innLabel()->hasIcon());
    // A shown INN that differs from the stored one puts an icon on the INN label.
    dialog.setData(7, Serial, QStringLiteral("500100732259"), Inn, data, fake->address());
    QVERIFY(dialog.innLabel()->hasIcon());
}

void TestRegistrationExpert::write_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("shownInn");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("sent");
    const QString otherInn = QStringLiteral("500100732259");
    // The fixture builds a number that passes the check for this serial and the stored INN.
    const QString good = regNumber(QStringLiteral("0000000001"), Serial, Inn);
    QTest::newRow("valid") << 0 << Inn << good << true;
    QTest::newRow("empty number skips the check") << 0 << Inn << QString() << true;
    // This 16-digit number fails the check.
    QTest::newRow("invalid") << 0 << Inn << QStringLiteral("0000000001000000") << false;
    // The check takes the INN shown, the edited one, also when it differs from the stored.
    QTest::newRow("checked against the edited INN")
        << 0 << otherInn << regNumber(QStringLiteral("0000000001"), Serial, otherInn) << true;
    // A number built for the stored INN is rejected once a different INN is shown.
    QTest::newRow("valid only for the stored INN") << 0 << otherInn << good << false;
    // Country 1 writes a 12-digit number without checking it.
    QTest::newRow("Kazakhstan writes unchecked") << 1 << Inn << QStringLiteral("123456789012") << true;
}

void TestRegistrationExpert::write()
{
    QFETCH(int, country);
    QFETCH(QString, shownInn);
    QFETCH(QString, number);
    QFETCH(bool, sent);
    RegistrationExpert dialog(3, 64, 120, country, 2);
    RegistrationData data;
    data.regNumber = number;
    data.fdSerial = FdNumber;
    dialog.setData(7, Serial, shownInn, Inn, data, fake->address());
    dialog.show();

    // One OK reply and one Ok answer are queued: every row shows exactly one box, the error box or
    // the success box.
    fake->enqueue(11, FakeReply::ok());
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.writeButton()->click();
    const MessageBox::Shown box = MessageBox::lastShown();
    if (!sent) {
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Правка регистрационных данных ККТ"));
        QCOMPARE(box.text, QStringLiteral("Некорректное значение регистрационного номера ККТ"));
        // A rejected number never reaches the device: no connection, the text stays as typed, and
        // the dialog is not accepted.
        QCOMPARE(fake->connections(), 0);
        QCOMPARE(dialog.regNumberEdit()->text(), number);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        return;
    }
    // Success shows an information box and accepts the dialog.
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QStringLiteral("Редактирование регистрационных данных"));
    QCOMPARE(box.text, QStringLiteral("Задача выполнена"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<FakeRequest> requests = fake->requests(11);
    QCOMPARE(requests.size(), 1);
    // The request is addressed by the serial as Latin-1 bytes.
    QCOMPARE(requests.first().serial, Serial.toLatin1());
    // The body is the edit body: the number as UTF-8, a NUL, the FD number and a NUL; a 16-digit
    // number gives 34 bytes.
    QCOMPARE(requests.first().body, number.toUtf8() + '\0' + FdNumber.toLatin1() + '\0');
    if (number.size() == 16)
        QCOMPARE(requests.first().body.size(), 34);
}

void TestRegistrationExpert::deviceError()
{
    RegistrationExpert dialog(3, 64, 120, 0, 2);
    RegistrationData data;
    data.fdSerial = FdNumber;
    dialog.setData(7, Serial, Inn, Inn, data, fake->address());
    dialog.show();
    // Busy answers are resent; a failing status after them ends the attempt.
    FakeReply reply = FakeReply::withStatus(3);
    // Two busy answers and then status 3 give three requests in all.
    reply.busy = 2;
    fake->enqueue(11, reply);
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.writeButton()->click();
    QCOMPARE(fake->requests(11).size(), 3);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Редактирование регистрационных данных"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка выполнения операции"));
    // After a failure the dialog stays open and rejected, so the same dialog can write again.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // The same dialog writes again once the device is ready.
    fake->enqueue(11, FakeReply::ok());
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.writeButton()->click();
    // A second click after an OK reply accepts the dialog, so the failure left no state that
    // blocks a retry.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestRegistrationExpert::cancel()
{
    RegistrationExpert dialog(3, 64, 120, 0, 2);
    RegistrationData data;
    dialog.setData(7, Serial, Inn, Inn, data, fake->address());
    dialog.show();
    // A silent reply never answers, which keeps the progress dialog open.
    fake->enqueue(11, FakeReply::make(FakeReply::Silent));
    // The callback runs once the progress dialog is shown; it waits for the request to arrive
    // before pressing the dialog's button, so the cancel happens while the request is in flight.
    testmodal::whenShown<ProgressDialog>([this](ProgressDialog* progress) {
        QTRY_COMPARE(fake->requests(11).size(), 1);
        progress->findChild<QPushButton*>()->click();
    });
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.writeButton()->click();
    // Cancelling reports that the operation was interrupted; the dialog stays open and is not
    // accepted.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Операция прервана"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Both variants grabbed; saved as PNG files when VELMORA_SCREENSHOT_DIR names a folder.
void TestRegistrationExpert::screenshots()
{
    // An unset or empty variable means the shots are taken but not saved.
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    RegistrationData data;
    data.regNumber = regNumber(QStringLiteral("0000000001"), Serial, Inn);
    data.fdSerial = FdNumber;
    for (const int country : {0, 1}) {
        RegistrationExpert dialog(3, 64, 120, country, 2);
        // The shown INN differs from the stored one, so the shot includes the INN icon.
        dialog.setData(7, Serial, QStringLiteral("500100732259"), Inn, data, fake->address());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPixmap shot = dialog.grab();
        QVERIFY(!shot.isNull());
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QStringLiteral("/4-editor-%1.png").arg(country == 1 ? "kz" : "ru")));
    }
}

VELMORA_TEST_GUI_MAIN(TestRegistrationExpert)
#include "tst_registrationexpert.moc"
