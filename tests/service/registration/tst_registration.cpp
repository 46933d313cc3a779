/*
 * Drives the registration wizard against a fake register and, once signIn has set an account,
 * against a fake cloud server. It checks the pages, the request bytes, device errors, cancelling,
 * time-outs and the cloud's task queue. A slot opens a Registration with the current and stored
 * DeviceParams built in init, walks open, toSummary and start, then checks the boxes, the wizard's
 * page and result, and what each fake received. Boxes and modal dialogs are answered in advance
 * through MessageBox::answerNext and testmodal::whenShown. The CloudController singleton keeps its
 * account, transfer timeout and unknown outcomes between wizards, which is why cleanup resets all
 * three.
 */
#include "cloud/cloudcontroller.h"
#include "core/json.h"
#include "fakecloudserver.h"
#include "fakecloudservice.h"
#include "fakeregister.h"
#include "lostanswertest.h"
#include "modal.h"
#include "regfixture.h"
#include "registration/iconlabel.h"
#include "registration/regconfigwidget.h"
#include "registration/regextreasonsdialog.h"
#include "registration/regfinalwidget.h"
#include "registration/regintrowidget.h"
#include "registration/registration.h"
#include "stucklistener.h"
#include "testenv.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using RD = RegistrationData;
using namespace regfixture;

namespace {

// Equals makeParams' default serial, so regNumber over Serial and Org().inn gives numbers the
// stored configuration accepts.
const QString Serial = QStringLiteral("0011223344");

// The warning after a task request whose answer did not come in time.
QString lateText()
{
    // The bracketed number is QNetworkReply::TimeoutError as an integer.
    return QStringLiteral("Облачный сервис не ответил вовремя (%1): неизвестно, выполнен ли запрос.\n"
                          "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.")
        .arg(int(QNetworkReply::TimeoutError));
}

// How the question begins when the cloud lists a registration task already, waiting.
QString listedQuestionStart(qint64 id)
{
    // Only the start is fixed. The question goes on with a creation time shown in the machine's
    // local zone, which differs between hosts.
    return QStringLiteral("Ответ на прошлую отправку не получен, а в облаке для этой ККТ уже есть задача "
                          "«Регистрация ККТ» № %1 (ожидает, создана ")
        .arg(id);
}

// The question when the cloud lists none yet.
const QString UnlistedQuestion =
    QStringLiteral("Ответ на прошлую отправку не получен, а в облаке для этой ККТ задачи «Регистрация ККТ» пока "
                   "нет: облачный сервис, возможно, ещё обрабатывает первый запрос.\n"
                   "Поставить ещё одну задачу регистрации?");

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageFlow();
    void firstRegistration();
    void reRegistration();
    void noReasonOffered();
    void invalidNumberSendsNothing();
    void deviceErrors_data();
    void deviceErrors();
    void cancel();
    void timeout();
    void cloudRoute_data();
    void cloudRoute();
    void cloudError();
    void cloudTimeoutLooksBeforeSendingAgain_data();
    void cloudTimeoutLooksBeforeSendingAgain();
    void cloudInvalidNumberSendsNothing();
    void reopenedWizardLooksFirst();
    void cancelAfterSendingIsUnknown();
    void lostAnswerLooksBeforeSendingAgain_data();
    void lostAnswerLooksBeforeSendingAgain();
    void cancelBeforeSendingIsNoOutcome();
    void emptyListAfterTimeoutStillAsks();
    void screenshots();

private:
    // Fills the wizard with the two configurations and the fake register's address.
    void open(Registration& wizard, const RegistrationData& data, qint64 deviceId = 42);
    // From the introduction to the summary.
    void toSummary(Registration& wizard);
    // Presses Регистрация. The slots check results right after, so the request, its answer and any
    // boxes answered in advance are all over when click() returns.
    void start(Registration& wizard);
    // The registration request the fake received: the block and reg_reason_ext.
    void request(QByteArray& block, quint32& ext);
    // Signs in to a fake cloud: the wizard then queues the registration there.
    void signIn(FakeCloudServer& cloud);
    // A device in fiscal mode with a valid registration number.
    RegistrationData fiscal(const QString& first10) const;
    // The question the last "Регистрация" asked; the test fails when it asked none.
    MessageBox::Shown question() const;
    // "Регистрация" once more after the first task request of device 42 went unanswered (the
    // cloud holds that one task): the task list first, then the question, answered No, and no
    // second task.
    void looksAndAsksAgain(Registration& wizard, const FakeCloudServer& cloud, const FakeCloudService& service);

    // Recreated in init and deleted in cleanup, so each slot gets a register with no logged
    // requests and no queued replies.
    FakeRegister* fake = nullptr;
    // current holds the edited INN and stored the defaults; firstRegistration shows the request
    // carries the stored INN.
    std::unique_ptr<DeviceParams> current;
    std::unique_ptr<DeviceParams> stored;
};

void TestRegistration::init()
{
    MessageBox::clear();
    fake = new FakeRegister;
    // A zero from start() fails the slot before any wizard exists.
    QVERIFY(fake->start() != 0);
    Org edited;
    edited.inn = QStringLiteral("500100732259"); // edited, not yet in the device
    current = makeParams(edited);
    stored = makeParams();
}

void TestRegistration::cleanup()
{
    // Torn down before the check: a failed row must not leave its register running.
    CloudController::instance()->accountId = 0;
    // Restores the default after the slots that shorten it to 300 ms.
    CloudController::instance()->setTransferTimeout(CloudController::DefaultTransferTimeout);
    // What one test left unknown in the cloud is no other test's business.
    CloudController::instance()->unknownOutcomes().forgetAll();
    delete fake;
    fake = nullptr;
    current.reset();
    stored.reset();
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestRegistration::open(Registration& wizard, const RegistrationData& data, qint64 deviceId)
{
    // The success box takes this title, as firstRegistration compares.
    wizard.setWindowTitle(QStringLiteral("Регистрация ККТ 0011223344"));
    // deviceId goes into the cloud paths, /api/kkt/42/… by default. What the controller remembers
    // for device 42 does not hold for another id.
    wizard.setData(deviceId, Serial, current.get(), stored.get(), data, fake->address());
    wizard.show();
    // Waits until the wizard is on screen before any button is clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
}

void TestRegistration::toSummary(Registration& wizard)
{
    button(wizard.introPage(), QStringLiteral("Далее"))->click();
    button(wizard.paramsPage(), QStringLiteral("Далее"))->click();
    // Fails when either page refused to move on.
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
}

void TestRegistration::start(Registration& wizard)
{
    button(wizard.summaryPage(), QStringLiteral("Регистрация"))->click();
}

void TestRegistration::request(QByteArray& block, quint32& ext)
{
    // Expects exactly one request under code 103, sent with the serial. It holds two items: tag 12
    // with the block, and tag 167 with four bytes that give ext.
    const QList<FakeRequest> requests = fake->requests(103);
    QCOMPARE(requests.size(), 1);
    const FakeRequest& r = requests.first();
    QCOMPARE(r.serial, Serial.toLatin1());
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(r.items.at(0).first, quint16(12));
    QCOMPARE(r.items.at(1).first, quint16(167));
    QCOMPARE(r.items.at(1).second.size(), 4);
    block = r.items.at(0).second;
    ext = quint32(r.uintValue(167));
    // The body is the block plus 4 + 4 + 4 bytes, so a 34-byte block gives a 46-byte body.
    QCOMPARE(r.body.size(), 4 + block.size() + 4 + 4);
}

void TestRegistration::pageFlow()
{
    // The last argument varies between slots; with 4, as in reRegistration, the params page offers
    // no agent type boxes.
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, RegistrationData());
    QVERIFY(wizard.windowTitle().startsWith(QStringLiteral("Регистрация ККТ")));
    QCOMPARE(wizard.pages()->count(), 3);
    QCOMPARE(wizard.pages()->currentWidget(), wizard.introPage());
    // Закрыть is the default button, so Enter on the introduction closes the wizard rather than
    // moving on.
    QVERIFY(button(&wizard, QStringLiteral("Закрыть"))->isDefault());
    // The introduction marks the INN edited but not yet in the device.
    QVERIFY(wizard.introPage()->rows().at(1)->hasIcon());
    QVERIFY(!wizard.introPage()->rows().at(0)->hasIcon());

    button(wizard.introPage(), QStringLiteral("Далее"))->click();
    QCOMPARE(wizard.pages()->currentWidget(), wizard.paramsPage());
    button(wizard.paramsPage(), QStringLiteral("Назад"))->click();
    QCOMPARE(wizard.pages()->currentWidget(), wizard.introPage());
    toSummary(wizard);
    button(wizard.summaryPage(), QStringLiteral("Назад"))->click();
    QCOMPARE(wizard.pages()->currentWidget(), wizard.paramsPage());

    button(&wizard, QStringLiteral("Закрыть"))->click();
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    // Closing sends nothing.
    QCOMPARE(fake->requests().size(), 0);
}

void TestRegistration::firstRegistration()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK;
    data.fdMode = RD::CIPHER;
    data.taxcode = RD::SIMPLE_INCOME;
    data.agents = RD::PAYMENT;
    data.fdExtMode = 0x80;
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    // The device route queues no cloud task, so the spy must stay at zero.
    QSignalSpy queued(&wizard, &Registration::queuedTask);
    button(wizard.introPage(), QStringLiteral("Далее"))->click();

    const QString number = regNumber(QStringLiteral("0000000001"), Serial, Org().inn);
    QLineEdit* edit = wizard.paramsPage()->regNumberEdit();
    edit->setFocus();
    // Typed with a space after the first ten characters; the edit drops the space.
    QTest::keyClicks(edit, number.left(10) + QLatin1Char(' ') + number.mid(10));
    QCOMPARE(edit->text(), number);
    wizard.paramsPage()->responsibleBox()->setCurrentIndex(14);
    button(wizard.paramsPage(), QStringLiteral("Далее"))->click();

    // The reply is queued before the press, since the request is sent and answered within start().
    fake->enqueue(103, FakeReply::ok());
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    QCOMPARE(MessageBox::lastShown().title, wizard.windowTitle());
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Регистрация ККТ завершена успешно"));
    QCOMPARE(queued.count(), 0);

    QByteArray block;
    // Starts at 1, so the later check that ext is 0 proves request() wrote it.
    quint32 ext = 1;
    request(block, ext);
    // Reason 0, the typed number, and the stored INN, not the edited one.
    QCOMPARE(block.size(), 34);
    QCOMPARE(block.left(6), QByteArray("\x00\x02\x01\x80\x04\x0F", 6));
    // Worked size: 6 leading bytes, plus the 16-character number and a NUL, plus the 10-digit INN
    // and a NUL, give 6 + 17 + 11 = 34.
    QCOMPARE(block.mid(6), number.toLatin1() + '\0' + Org().inn.toLatin1() + '\0');
    QCOMPARE(ext, 0u);
}

void TestRegistration::reRegistration()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN;
    data.regNumber = regNumber(QStringLiteral("0000000002"), Serial, Org().inn);
    data.taxcode = RD::BASE;
    Registration wizard(3, 64, 120, 0, 4);
    open(wizard, data);
    button(wizard.introPage(), QStringLiteral("Далее"))->click();
    RegConfigWidget* page = wizard.paramsPage();
    // With the device in fiscal mode, the number comes from data and can't be edited.
    QVERIFY(page->regNumberEdit()->isReadOnly());
    QVERIFY(page->agentTypeBoxes().isEmpty());
    page->reasonBox()->setCurrentIndex(1); // "СМЕНА РЕКВИЗИТОВ"
    // Installed before the trigger, because the dialog is modal and runs to its end inside
    // trigger().
    testmodal::whenShown<RegExtReasonsDialog>([](RegExtReasonsDialog* dialog) {
        dialog->boxes().at(2)->setChecked(true);
        dialog->boxes().at(19)->setChecked(true);
        dialog->accept();
    });
    page->extReasonsAction()->trigger();
    // Box 2 shows as 3 and box 19 as 22; in ext below they are bits 2 and 21, so each shown number
    // is its bit plus one.
    QCOMPARE(page->extReasonsEdit()->text(), QStringLiteral("3,22"));
    button(page, QStringLiteral("Далее"))->click();
    // The summary shows the number taken from data.
    QCOMPARE(wizard.summaryPage()->regNumber(), data.regNumber);

    fake->enqueue(103, FakeReply::ok());
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QByteArray block;
    quint32 ext = 0;
    request(block, ext);
    // Reason index 1 goes out as 3 in the block's first byte.
    QCOMPARE(block.at(0), char(3));
    QCOMPARE(block.at(4), char(0)); // no agent types in this format
    // ext carries exactly the two chosen bits: 4 + 2097152 = 2097156.
    QCOMPARE(ext, (1u << 2) | (1u << 21));
}

void TestRegistration::noReasonOffered()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FD_OPEN; // an open drive outside the fiscal mode
    data.regNumber = regNumber(QStringLiteral("0000000003"), Serial, Org().inn);
    Registration wizard(3, 63, 120, 0, 2);
    open(wizard, data);
    toSummary(wizard);
    // With this version and no fiscal mode the reason list is empty, and reason 0 is sent.
    QCOMPARE(wizard.paramsPage()->reasonBox()->count(), 0);
    fake->enqueue(103, FakeReply::ok());
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QByteArray block;
    quint32 ext = 0;
    request(block, ext);
    QCOMPARE(block.at(0), char(0));
    // Bytes 6 to 22 are the 16-character number and its NUL, the same place as in a first
    // registration.
    QCOMPARE(block.mid(6, 17), data.regNumber.toLatin1() + '\0');
}

void TestRegistration::invalidNumberSendsNothing()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK;
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    button(wizard.introPage(), QStringLiteral("Далее"))->click();
    // Right for the edited INN, wrong for the one the device holds.
    const QString number = regNumber(QStringLiteral("0000000001"), Serial, QStringLiteral("500100732259"));
    QTest::keyClicks(wizard.paramsPage()->regNumberEdit(), number);
    button(wizard.paramsPage(), QStringLiteral("Далее"))->click();
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка в регистрационном номере ККТ"));
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
    // The number is checked before connecting: the register saw no connection at all.
    QCOMPARE(fake->connections(), 0);

    // Back, corrected, and sent.
    button(wizard.summaryPage(), QStringLiteral("Назад"))->click();
    QLineEdit* edit = wizard.paramsPage()->regNumberEdit();
    // Cleared first, or keyClicks would append to the wrong number.
    edit->clear();
    QTest::keyClicks(edit, regNumber(QStringLiteral("0000000001"), Serial, Org().inn));
    button(wizard.paramsPage(), QStringLiteral("Далее"))->click();
    fake->enqueue(103, FakeReply::ok());
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(fake->requests(103).size(), 1);
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
}

void TestRegistration::deviceErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("operation error") << int(FakeReply::Answer) << 3 << QStringLiteral("Ошибка выполнения операции");
    // A busy status is reported as an error without a second request, as the single logged request
    // below confirms.
    QTest::newRow("busy is final") << int(FakeReply::Answer) << 1 << QStringLiteral("Ошибка выполнения операции");
    QTest::newRow("damaged reply") << int(FakeReply::BadCrc) << 0 << QStringLiteral("Ошибка протокола передачи данных");
    QTest::newRow("connection closed") << int(FakeReply::Close) << 0 << QStringLiteral("Ошибка сети");
}

void TestRegistration::deviceErrors()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, text);
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    data.regNumber = regNumber(QStringLiteral("0000000004"), Serial, Org().inn);
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    toSummary(wizard);
    FakeReply reply = FakeReply::make(FakeReply::Kind(kind));
    reply.status = quint16(status);
    fake->enqueue(103, reply);
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text, text);
    QVERIFY(wizard.isVisible());
    // Neither accepted nor closed: the wizard stays on the summary page, where Регистрация can be
    // pressed again.
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
    QCOMPARE(fake->requests(103).size(), 1);
}

void TestRegistration::cancel()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    data.regNumber = regNumber(QStringLiteral("0000000005"), Serial, Org().inn);
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    toSummary(wizard);
    // A silent reply never answers, so only the cancel button ends the wait.
    fake->enqueue(103, FakeReply::make(FakeReply::Silent));
    testmodal::whenShown<ProgressDialog>([this](ProgressDialog* dialog) {
        // Cancelled while the device keeps the request unanswered.
        QTRY_COMPARE(fake->requests(103).size(), 1);
        QPushButton* cancelButton = dialog->findChild<QPushButton*>();
        QVERIFY(cancelButton);
        cancelButton->click();
    });
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    // A cancel gives a warning, not an error box.
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Операция прервана"));
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
}

void TestRegistration::timeout()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    data.regNumber = regNumber(QStringLiteral("0000000006"), Serial, Org().inn);
    Registration wizard(3, 64, 120, 0, 2);
    // The default wait is 60000 ms; 200 ms lets the silent fake time out quickly.
    QCOMPARE(wizard.replyTimeoutMs, 60000);
    wizard.replyTimeoutMs = 200;
    open(wizard, data);
    toSummary(wizard);
    fake->enqueue(103, FakeReply::make(FakeReply::Silent));
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    // Unlike a late cloud answer, a device that doesn't answer in time is reported as a network
    // error.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка сети"));
    QVERIFY(wizard.isVisible());
}

void TestRegistration::signIn(FakeCloudServer& cloud)
{
    QVERIFY(cloud.start() != 0);
    // The Authorization header checked in cloudRoute is built from these credentials.
    CloudController::instance()->setServer(QStringLiteral("http"), cloud.hostPort());
    CloudController::instance()->setCredentials(QStringLiteral("engineer"), QStringLiteral("secret"));
    // With a non-zero account id, registration goes to the cloud instead of the device; cleanup
    // sets it back to 0.
    CloudController::instance()->accountId = 17;
}

void TestRegistration::cloudRoute_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<qlonglong>>("queued");
    // 4294967301 is 2^32 + 5, so the id has to travel as a 64-bit value to arrive whole.
    QTest::newRow("task id") << QByteArray("4294967301") << QList<qlonglong>{4294967301LL};
    // An empty reply queues the task but emits no id; a JSON object instead of a plain number
    // emits 0.
    QTest::newRow("empty reply") << QByteArray() << QList<qlonglong>();
    QTest::newRow("not a number") << QByteArray(R"({"id":5})") << QList<qlonglong>{0};
}

void TestRegistration::cloudRoute()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<qlonglong>, queued);
    FakeCloudServer cloud;
    signIn(cloud);
    cloud.enqueue(FakeCloudAnswer::ok(reply));

    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN;
    data.regNumber = regNumber(QStringLiteral("0000000008"), Serial, Org().inn);
    data.fdMode = RD::OFFLINE;
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    // Collects the ids that the cloud's answers gave.
    QSignalSpy spy(&wizard, &Registration::queuedTask);
    button(wizard.introPage(), QStringLiteral("Далее"))->click();
    testmodal::whenShown<RegExtReasonsDialog>([](RegExtReasonsDialog* dialog) {
        // Box 1 is checked so that an extended reason is set on the cloud route as well.
        dialog->boxes().at(1)->setChecked(true);
        dialog->accept();
    });
    wizard.paramsPage()->extReasonsAction()->trigger();
    button(wizard.paramsPage(), QStringLiteral("Далее"))->click();
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);

    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Задача поставлена в очередь"));
    QList<qlonglong> ids;
    // One entry per emitted signal, whose first argument is the id.
    for (const QList<QVariant>& args : spy)
        ids << args.at(0).toLongLong();
    QCOMPARE(ids, queued);

    // The device is not touched; the cloud queues the same block as the device would get.
    QCOMPARE(fake->connections(), 0);
    const QList<FakeCloudRequest> requests = cloud.requests();
    QCOMPARE(requests.size(), 1);
    const FakeCloudRequest& r = requests.first();
    QCOMPARE(r.verb, QByteArray("PATCH"));
    QCOMPARE(r.path, QStringLiteral("/api/kkt/42/add_task"));
    QCOMPARE(r.header("Authorization"), QByteArray("Basic ") + QByteArray("engineer:secret").toBase64());
    // Compact JSON with no spaces.
    QVERIFY(!r.body.contains(' '));
    const Json task = velmora::parseJson(r.body);
    QVERIFY(task.is_object());
    // Exactly two keys: task_type and the Base64 body.
    QCOMPARE(task.size(), size_t(2));
    QCOMPARE(QString::fromStdString(task.value("task_type", "")), QStringLiteral("raw_registration"));
    const QByteArray block = QByteArray::fromBase64(QByteArray::fromStdString(task.value("body", "")));
    QCOMPARE(block.size(), 34);
    QCOMPARE(block.left(6), QByteArray("\x02\x00\x02\x00\x00\x01", 6));
    // The same 34 bytes the device would get, with the number and the INN each followed by a NUL.
    QCOMPARE(block.mid(6), data.regNumber.toLatin1() + '\0' + Org().inn.toLatin1() + '\0');
}

void TestRegistration::cloudError()
{
    FakeCloudServer cloud;
    signIn(cloud);
    // A 403 answer whose JSON error text becomes the box's text.
    cloud.enqueue(FakeCloudAnswer::withStatus(403, R"({"error":"Нет прав на ККТ"})"));
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    data.regNumber = regNumber(QStringLiteral("0000000009"), Serial, Org().inn);
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    QSignalSpy spy(&wizard, &Registration::queuedTask);
    toSummary(wizard);
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Нет прав на ККТ"));
    // No id is emitted on failure, and the wizard stays open on the summary page.
    QCOMPARE(spy.count(), 0);
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
}

void TestRegistration::cloudTimeoutLooksBeforeSendingAgain_data()
{
    QTest::addColumn<QByteArray>("tasks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("listed");
    // Three tasks. The question below names only 4294967301, the registration still ready; it does
    // not name the completed registration or the other task type.
    const QByteArray queued = R"([{"id":7,"taskType":"raw_get_state","taskState":"completed",
        "createdTs":"2024-04-16T09:00:00.000000+03:00"},
        {"id":4294967301,"taskType":"raw_registration","taskState":"ready",
        "createdTs":"2024-04-16T10:00:00.123456+03:00","modifiedTs":"2024-04-16T10:00:00.123456+03:00"},
        {"id":3,"taskType":"raw_registration","taskState":"completed",
        "createdTs":"2023-01-10T10:00:00.000000+03:00"}])";
    // Rows answered No end with two requests, and rows answered Yes with three.
    QTest::newRow("queued, not again") << queued << int(QMessageBox::No) << true;
    QTest::newRow("queued, again") << queued << int(QMessageBox::Yes) << true;
    // Nothing of the kind in the cloud yet: the first request may still be under way, so the
    // user is asked all the same, and it goes again on Yes.
    QTest::newRow("not queued") << QByteArray(R"([{"id":7,"taskType":"raw_get_state","taskState":"completed"}])")
                                << int(QMessageBox::Yes) << false;
}

void TestRegistration::cloudTimeoutLooksBeforeSendingAgain()
{
    QFETCH(QByteArray, tasks);
    QFETCH(int, answer);
    QFETCH(bool, listed);
    FakeCloudServer cloud;
    signIn(cloud);
    // 300 ms, well below the 1500 ms the first answer is held back.
    CloudController::instance()->setTransferTimeout(300);
    // The first task is queued by the cloud, but its answer comes after the client stopped
    // waiting; a second one is answered at once.
    auto added = std::make_shared<QAtomicInt>(0);
    cloud.setHandler([added, tasks](const FakeCloudRequest& r) {
        // Task-list requests return before the counter, so they never take the delay.
        if (r.path.endsWith("/get_tasks"))
            return FakeCloudAnswer::ok(tasks);
        if (added->fetchAndAddOrdered(1) == 0) {
            FakeCloudAnswer late = FakeCloudAnswer::ok("4294967301");
            late.delayMs = 1500;
            return late;
        }
        return FakeCloudAnswer::ok("4294967302");
    });

    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    data.regNumber = regNumber(QStringLiteral("0000000010"), Serial, Org().inn);
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    QSignalSpy spy(&wizard, &Registration::queuedTask);
    toSummary(wizard);
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    // Not a network error: the task may well be queued.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("Облачный сервис не ответил вовремя (%1): неизвестно, выполнен ли запрос.\n"
                            "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.")
                 .arg(int(QNetworkReply::TimeoutError)));
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
    QCOMPARE(spy.count(), 0);
    // One request logged so far: the timed-out add_task.
    QCOMPARE(cloud.requests().size(), 1);

    // "Регистрация" again: first the device's task list, then a question, not a second task.
    MessageBox::clear();
    // Every row answers Yes or No, so asked holds in each row; sent is true only for Yes.
    const bool asked = answer != int(QMessageBox::NoButton);
    const bool sent = answer != int(QMessageBox::No);
    if (asked)
        MessageBox::answerNext(QMessageBox::StandardButton(answer));
    if (sent)
        MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    const QList<FakeCloudRequest> requests = cloud.requests();
    QCOMPARE(requests.size(), sent ? 3 : 2);
    QCOMPARE(requests.at(1).verb, QByteArray("PATCH"));
    QCOMPARE(requests.at(1).path, QStringLiteral("/api/kkt/42/get_tasks"));
    // The task list is asked for with an empty task_state list.
    QCOMPARE(requests.at(1).body, QByteArray(R"({"task_state":[]})"));
    if (asked) {
        const MessageBox::Shown question = MessageBox::shown().first();
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.title, QStringLiteral("Регистрация ККТ"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // The question shows createdTs in local time to the second, so 10:00 at UTC+3 is converted
        // here the same way; the microseconds are not shown.
        const QString created = QDateTime(QDate(2024, 4, 16), QTime(10, 0), Qt::OffsetFromUTC, 3 * 3600)
                                    .toLocalTime()
                                    .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (!listed) {
            QCOMPARE(question.text, UnlistedQuestion);
        } else {
            QCOMPARE(question.text,
                     QStringLiteral("Ответ на прошлую отправку не получен, а в облаке для этой ККТ уже есть задача "
                                    "«Регистрация ККТ» № 4294967301 (ожидает, создана %1).\n"
                                    "Поставить ещё одну задачу регистрации?")
                         .arg(created));
        }
    }
    if (sent) {
        QCOMPARE(requests.at(2).path, QStringLiteral("/api/kkt/42/add_task"));
        // The second add_task repeats the first one's body.
        QCOMPARE(requests.at(2).body, requests.at(0).body);
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Задача поставлена в очередь"));
        QCOMPARE(spy.count(), 1);
        // The id from the second, prompt answer.
        QCOMPARE(spy.first().at(0).toLongLong(), 4294967302LL);
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
        QCOMPARE(spy.count(), 0);
    }
}

void TestRegistration::cloudInvalidNumberSendsNothing()
{
    FakeCloudServer cloud;
    signIn(cloud);
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    // A fixed number rather than one from regNumber. The wizard rejects it before connecting to
    // either fake.
    data.regNumber = QStringLiteral("0000000001000000");
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    toSummary(wizard);
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка в регистрационном номере ККТ"));
    QCOMPARE(cloud.connections(), 0);
    QCOMPARE(fake->connections(), 0);
}

RegistrationData TestRegistration::fiscal(const QString& first10) const
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE;
    data.regNumber = regNumber(first10, Serial, Org().inn);
    return data;
}

// Returns the first box shown with the Question icon. When there is none, it returns a default
// Shown, whose empty text makes the callers' startsWith checks fail.
MessageBox::Shown TestRegistration::question() const
{
    for (const MessageBox::Shown& box : MessageBox::shown()) {
        if (box.icon == QMessageBox::Question)
            return box;
    }
    return MessageBox::Shown();
}

void TestRegistration::looksAndAsksAgain(Registration& wizard, const FakeCloudServer& cloud,
                                         const FakeCloudService& service)
{
    MessageBox::clear();
    // Only No is queued, because a No ends with no further box.
    MessageBox::answerNext(QMessageBox::No);
    start(wizard);
    const QList<FakeCloudRequest> requests = cloud.requests();
    // The timed-out add_task, then get_tasks, and no second add_task.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).path, QStringLiteral("/api/kkt/42/get_tasks"));
    QCOMPARE(MessageBox::shown().size(), 1);
    // No is the default button, so Enter does not queue a second task.
    QCOMPARE(question().defaultButton, QMessageBox::No);
    QVERIFY2(question().text.startsWith(listedQuestionStart(4294967301LL)), qPrintable(question().text));
    QCOMPARE(service.tasks().size(), 1);
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());
}

void TestRegistration::reopenedWizardLooksFirst()
{
    FakeCloudServer cloud;
    FakeCloudService service;
    cloud.setHandler(service.handler());
    signIn(cloud);
    // 300 ms against the 1500 ms the first answer is held back, so the client gives up while the
    // cloud keeps the task.
    CloudController::instance()->setTransferTimeout(300);
    // The cloud queues the first task but answers after the client stopped waiting.
    service.slowNext(1, 1500);
    const RegistrationData data = fiscal(QStringLiteral("0000000011"));
    {
        Registration first(3, 64, 120, 0, 2);
        open(first, data);
        toSummary(first);
        MessageBox::answerNext(QMessageBox::Ok);
        start(first);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::lastShown().text, lateText());
        button(&first, QStringLiteral("Закрыть"))->click();
    }
    // The cloud did queue the task, though the client never heard.
    QCOMPARE(service.tasks().size(), 1);

    // Opened again for the same device: the task list first, then a question, not a second task.
    MessageBox::clear();
    Registration again(3, 64, 120, 0, 2);
    open(again, data);
    QSignalSpy spy(&again, &Registration::queuedTask);
    toSummary(again);
    MessageBox::answerNext(QMessageBox::No);
    start(again);
    QList<FakeCloudRequest> requests = cloud.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).path, QStringLiteral("/api/kkt/42/get_tasks"));
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown asked = question();
    QCOMPARE(asked.title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QVERIFY2(asked.text.startsWith(listedQuestionStart(4294967301LL)), qPrintable(asked.text));
    QCOMPARE(service.tasks().size(), 1);
    QCOMPARE(spy.count(), 0);
    QVERIFY(again.isVisible());
    QCOMPARE(again.pages()->currentWidget(), again.summaryPage());

    // Another device knows nothing of it: its task goes at once.
    MessageBox::clear();
    Registration other(3, 64, 120, 0, 2);
    // Device 43: what is remembered for 42 does not apply, so no task list is read first.
    open(other, data, 43);
    toSummary(other);
    MessageBox::answerNext(QMessageBox::Ok);
    start(other);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Задача поставлена в очередь"));
    requests = cloud.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(2).path, QStringLiteral("/api/kkt/43/add_task"));
}

void TestRegistration::cancelAfterSendingIsUnknown()
{
    FakeCloudServer cloud;
    FakeCloudService service;
    cloud.setHandler(service.handler());
    signIn(cloud);
    // The cloud queues the task and holds the answer back longer than anybody waits.
    service.slowNext(1, 60000);
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, fiscal(QStringLiteral("0000000012")));
    QSignalSpy spy(&wizard, &Registration::queuedTask);
    toSummary(wizard);
    bool sentBeforeCancel = false;
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        // Cancelled once the request has gone out, as the dialog tells the user.
        sentBeforeCancel =
            QTest::qWaitFor([&]() { return dialog->labelText() == QStringLiteral("Обмен данными..."); }, 5000);
        QPushButton* cancelButton = dialog->findChild<QPushButton*>();
        QVERIFY(cancelButton);
        cancelButton->click();
    });
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    // False if the label did not change within 5 s. The cancel might then have come before
    // sending, the case cancelBeforeSendingIsNoOutcome covers with a different result.
    QVERIFY(sentBeforeCancel);
    QCOMPARE(service.tasks().size(), 1);
    QCOMPARE(MessageBox::shown().size(), 1);
    // A warning worded as unknown, not as failed.
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("Ожидание ответа облачного сервиса прервано: неизвестно, выполнен ли запрос.\n"
                            "Прежде чем отправлять его снова, проверьте, что уже есть в облаке."));
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());

    // The next "Регистрация" looks and asks as after a time-out.
    looksAndAsksAgain(wizard, cloud, service);
    QCOMPARE(spy.count(), 0);
}

void TestRegistration::lostAnswerLooksBeforeSendingAgain_data()
{
    // The loss and text columns and their rows come from lostanswertest.h.
    lostAnswerRows();
}

void TestRegistration::lostAnswerLooksBeforeSendingAgain()
{
    QFETCH(int, loss);
    QFETCH(QString, text);
    FakeCloudServer cloud;
    FakeCloudService service;
    cloud.setHandler(service.handler());
    signIn(cloud);
    // The cloud queues the task, and its answer is lost on the way back.
    service.loseNext(1, FakeCloudAnswer::lost(FakeCloudAnswer::Loss(loss)));
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, fiscal(QStringLiteral("0000000015")));
    QSignalSpy spy(&wizard, &Registration::queuedTask);
    toSummary(wizard);
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    // One click, one task request: nothing under the wizard sent it again.
    QCOMPARE(cloud.requests().size(), 1);
    QCOMPARE(service.tasks().size(), 1);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text, text);
    QCOMPARE(spy.count(), 0);
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.pages()->currentWidget(), wizard.summaryPage());

    // The next "Регистрация" looks and asks as after a time-out.
    looksAndAsksAgain(wizard, cloud, service);
    QCOMPARE(spy.count(), 0);
}

void TestRegistration::cancelBeforeSendingIsNoOutcome()
{
    FakeCloudServer cloud;
    FakeCloudService service;
    cloud.setHandler(service.handler());
    signIn(cloud);
    // The connection is never made: nothing leaves the machine.
    StuckListener stuck;
    // Fails with this message when the listener can't be set up.
    QVERIFY2(stuck.start(), "no loopback listener could be made to hang");
    // Pointed at the stuck listener, so the connection never completes.
    CloudController::instance()->setServer(QStringLiteral("http"), stuck.address());
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, fiscal(QStringLiteral("0000000013")));
    toSummary(wizard);
    QString label;
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        // 300 ms in, the label still shows the connecting stage.
        QTest::qWait(300);
        label = dialog->labelText();
        QPushButton* cancelButton = dialog->findChild<QPushButton*>();
        QVERIFY(cancelButton);
        cancelButton->click();
    });
    // No answer is queued, since a cancel before sending shows no box.
    start(wizard);
    QCOMPARE(label, QStringLiteral("Подключение к облаку..."));
    QVERIFY(MessageBox::shown().isEmpty());

    // Nothing can have been queued: the next "Регистрация" sends at once.
    CloudController::instance()->setServer(QStringLiteral("http"), cloud.hostPort());
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Задача поставлена в очередь"));
    // Only add_task: nothing was left unknown, so no task list was read first.
    QCOMPARE(cloud.requests().size(), 1);
    QCOMPARE(cloud.requests().at(0).path, QStringLiteral("/api/kkt/42/add_task"));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
}

void TestRegistration::emptyListAfterTimeoutStillAsks()
{
    FakeCloudServer cloud;
    FakeCloudService service;
    cloud.setHandler(service.handler());
    signIn(cloud);
    CloudController::instance()->setTransferTimeout(300);
    // A cloud slow enough to time out that stores the task only when it has finished with it.
    service.slowNext(1, 2500, true);
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, fiscal(QStringLiteral("0000000014")));
    QSignalSpy spy(&wizard, &Registration::queuedTask);
    toSummary(wizard);
    QElapsedTimer clock;
    // The clock runs from before the first press, so the timing checks below measure from the
    // first request.
    clock.start();
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    QCOMPARE(MessageBox::lastShown().text, lateText());

    // Pressed again while the cloud still works on the first request: its list shows no task,
    // and the wizard asks all the same.
    MessageBox::clear();
    MessageBox::answerNext(QMessageBox::No);
    start(wizard);
    QList<FakeCloudRequest> requests = cloud.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).path, QStringLiteral("/api/kkt/42/get_tasks"));
    // The second press must come before the cloud finishes at 2500 ms; otherwise the list would
    // already show the task and this row would check the listed case.
    QVERIFY2(clock.elapsed() < 2500, "the look came after the cloud had answered: the row shows nothing");
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown unlisted = MessageBox::lastShown();
    QCOMPARE(unlisted.icon, QMessageBox::Question);
    QCOMPARE(unlisted.title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(unlisted.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(unlisted.defaultButton, QMessageBox::No);
    QCOMPARE(unlisted.text, UnlistedQuestion);
    QCOMPARE(service.tasks().size(), 1);
    QVERIFY(wizard.isVisible());

    // Once the cloud has finished with the first request its list shows the task; queued
    // again on the user's word.
    QVERIFY(QTest::qWaitFor([&clock]() { return clock.elapsed() > 2800; }, 5000));
    MessageBox::clear();
    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    start(wizard);
    requests = cloud.requests();
    // add_task, get_tasks, get_tasks, add_task, in that order.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(2).path, QStringLiteral("/api/kkt/42/get_tasks"));
    QCOMPARE(requests.at(3).path, QStringLiteral("/api/kkt/42/add_task"));
    QVERIFY2(question().text.startsWith(listedQuestionStart(4294967301LL)), qPrintable(question().text));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Задача поставлена в очередь"));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toLongLong(), 4294967302LL);

    // The user answered and the task was queued: a wizard opened afterwards sends at once.
    MessageBox::clear();
    Registration later(3, 64, 120, 0, 2);
    open(later, fiscal(QStringLiteral("0000000014")));
    toSummary(later);
    MessageBox::answerNext(QMessageBox::Ok);
    start(later);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(cloud.requests().size(), 5);
    // The fifth request is an add_task with no get_tasks before it.
    QCOMPARE(cloud.requests().at(4).path, QStringLiteral("/api/kkt/42/add_task"));
}

// Every page of the wizard grabbed; saved as PNG files when VELMORA_SCREENSHOT_DIR names a
// folder (run under a real X server to look at them).
void TestRegistration::screenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // Every grab is checked; files are written only when the variable names a folder.
    auto save = [&folder](QWidget* widget, const QString& name) {
        const QPixmap shot = widget->grab();
        QVERIFY(!shot.isNull());
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN;
    data.regNumber = regNumber(QStringLiteral("0000000007"), Serial, Org().inn);
    data.fdMode = RD::CIPHER | RD::SERVICE;
    data.fdExtMode = 0x22;
    data.taxcode = RD::BASE | RD::PATENT;
    data.agents = RD::ATTORNEY;
    Registration wizard(3, 64, 120, 0, 2);
    open(wizard, data);
    // A fixed size, so the images come out alike from run to run.
    wizard.resize(760, 520);
    save(&wizard, QStringLiteral("1-intro"));
    button(wizard.introPage(), QStringLiteral("Далее"))->click();
    testmodal::whenShown<RegExtReasonsDialog>([&save](RegExtReasonsDialog* dialog) {
        // Bits 1, 7 and 31, where bit 31 is the highest of a 32-bit value.
        dialog->setValue((1u << 1) | (1u << 7) | (1u << 31));
        save(dialog, QStringLiteral("2b-reasons"));
        dialog->accept();
    });
    wizard.paramsPage()->extReasonsAction()->trigger();
    save(&wizard, QStringLiteral("2-params"));
    button(wizard.paramsPage(), QStringLiteral("Далее"))->click();
    save(&wizard, QStringLiteral("3-summary"));
}

VELMORA_TEST_GUI_MAIN(TestRegistration)
#include "tst_registration.moc"
