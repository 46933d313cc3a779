/*
 * Tests the seams that let dialogs run without a user. In test mode, MessageBox and FileDialog
 * take their answers from queues filled beforehand and record every request. The modal helper acts
 * on a dialog once it is shown, and Clock can be fixed, advanced and reset. init empties both
 * queues and resets the clock before each test, so records from one test do not reach the next. A
 * box or file dialog without a queued answer must end the process, which is checked by running
 * this binary again with --unanswered; main sends that run to a child branch instead of the test
 * runner.
 */
#include "core/clock.h"
#include "modal.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QtTest>

class TestDialogSeams : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void standardBoxesAnswerFromTheQueue();
    void defaultButtonIsRecorded();
    void customButtonsAndClose();
    void unansweredBoxEndsTheRun_data();
    void unansweredBoxEndsTheRun();
    void fileDialogsAnswerFromTheQueue();
    void modalHelperReachesADialog();
    void fixedClock();
};

void TestDialogSeams::init()
{
    MessageBox::clear();
    FileDialog::clear();
    Clock::reset();
}

void TestDialogSeams::standardBoxesAnswerFromTheQueue()
{
    QVERIFY(MessageBox::testMode());
    // Answers are taken in the order queued, so the critical box gets Ok and the question gets No.
    MessageBox::answerNext(QMessageBox::Ok);
    MessageBox::answerNext(QMessageBox::No);
    QCOMPARE(MessageBox::critical(nullptr, "Заголовок", "<b>Текст</b>"), QMessageBox::Ok);
    QCOMPARE(MessageBox::question(nullptr, "Вопрос", "Удалить?"), QMessageBox::No);
    QCOMPARE(MessageBox::pendingAnswers(), 0);

    const auto shown = MessageBox::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].title, QString("Заголовок"));
    QCOMPARE(shown[0].text, QString("<b>Текст</b>"));
    // The markup in the text is kept as given, yet the box is recorded as plain text.
    QCOMPARE(shown[0].textFormat, Qt::PlainText);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown[1].icon, QMessageBox::Question);
    // With no buttons passed, critical offers Ok alone and question offers Yes and No.
    QCOMPARE(shown[1].buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(shown[1].answer.button, QMessageBox::No);
    QCOMPARE(MessageBox::lastShown().title, QString("Вопрос"));
}

void TestDialogSeams::defaultButtonIsRecorded()
{
    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    // The explicit default No is recorded; the warning, given none, records NoButton.
    MessageBox::question(nullptr, "Вопрос", "Ещё раз?", QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    MessageBox::warning(nullptr, "Внимание", "Текст");
    QCOMPARE(MessageBox::shown().at(0).defaultButton, QMessageBox::No);
    QCOMPARE(MessageBox::shown().at(1).defaultButton, QMessageBox::NoButton);
}

void TestDialogSeams::customButtonsAndClose()
{
    MessageBox::Request request;
    request.icon = QMessageBox::Warning;
    request.title = "Выбор";
    request.text = "Что делать?";
    request.buttons = QMessageBox::NoButton;
    request.customButtons = {{"Сохранить", QMessageBox::AcceptRole}, {"Отменить", QMessageBox::RejectRole}};
    // Queues the second custom button for the first ask and a closed box for the second. A custom
    // answer reports its index with NoButton, and a closed box reports -1.
    MessageBox::answerNextCustom(1);
    MessageBox::answerNextClosed();
    const MessageBox::Answer first = MessageBox::ask(request);
    QCOMPARE(first.custom, 1);
    QCOMPARE(first.button, QMessageBox::NoButton);
    const MessageBox::Answer second = MessageBox::ask(request);
    QCOMPARE(second.custom, -1);
    QCOMPARE(second.button, QMessageBox::NoButton);
    QCOMPARE(MessageBox::shown().at(0).customButtons, QStringList({"Сохранить", "Отменить"}));
}

void TestDialogSeams::unansweredBoxEndsTheRun_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("message box") << "box"
                                 << "Message box without a queued answer: \"Нет ответа\"";
    QTest::newRow("file dialog") << "file"
                                 << "File dialog without a queued answer: \"Файл\"";
}

void TestDialogSeams::unansweredBoxEndsTheRun()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // Runs this test binary again as a child. It must end within 30 s, either by crashing or with
    // a nonzero code, and its standard error must name the dialog by its title.
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--unanswered", what});
    child.start();
    QVERIFY(child.waitForFinished(30000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY2(QString::fromUtf8(child.readAllStandardError()).contains(expected), qPrintable(expected));
}

void TestDialogSeams::fileDialogsAnswerFromTheQueue()
{
    FileDialog::answerNext("/tmp/a.csv");
    // An empty string is a valid queued answer and comes back as an empty file name.
    FileDialog::answerNext(QString());
    FileDialog::answerNext(QStringList{"/tmp/1", "/tmp/2"});
    QCOMPARE(FileDialog::getSaveFileName(nullptr, "Имя файла для выгрузки", QString(), "CSV файлы (*.csv)"),
             QString("/tmp/a.csv"));
    QCOMPARE(FileDialog::getOpenFileName(nullptr, "Имя файла для загрузки"), QString());
    QCOMPARE(FileDialog::getOpenFileNames(nullptr, "Файлы"), QStringList({"/tmp/1", "/tmp/2"}));
    const auto asked = FileDialog::asked();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].kind, FileDialog::SaveFile);
    QCOMPARE(asked[0].caption, QString("Имя файла для выгрузки"));
    QCOMPARE(asked[0].filter, QString("CSV файлы (*.csv)"));
    QCOMPARE(asked[1].kind, FileDialog::OpenFile);
    QCOMPARE(asked[2].kind, FileDialog::OpenFiles);
}

void TestDialogSeams::modalHelperReachesADialog()
{
    QDialog dialog;
    // The callback must be registered before exec, which blocks; done(7) then ends the loop with 7
    // as the result.
    testmodal::whenShown<QDialog>([](QDialog* d) { d->done(7); });
    QCOMPARE(dialog.exec(), 7);
}

void TestDialogSeams::fixedClock()
{
    const QDateTime moment(QDate(2026, 1, 5), QTime(10, 0, 0), Qt::LocalTime);
    Clock::setFixed(moment);
    QCOMPARE(Clock::now(), moment);
    QCOMPARE(Clock::today(), QDate(2026, 1, 5));
    // Advancing by 86400 seconds moves the fixed date on by one day.
    Clock::advance(86400);
    QCOMPARE(Clock::today(), QDate(2026, 1, 6));
    Clock::reset();
    // After reset the clock follows real time again, checked to within 5 s.
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
}

int main(int argc, char** argv)
{
    // pin() runs before any QApplication is made, in both the child run and the test run.
    testenv::pin();
    // Exactly two arguments after the program name select the child run; anything else runs the
    // tests.
    if (argc == 3 && qstrcmp(argv[1], "--unanswered") == 0) {
        // Child run: a box nobody answered must end the process, not wait.
        QApplication app(argc, argv);
        if (qstrcmp(argv[2], "box") == 0)
            MessageBox::warning(nullptr, "Нет ответа", "Текст");
        else
            FileDialog::getOpenFileName(nullptr, "Файл");
        // Reaching this line means the dialog returned instead of ending the process, and exit
        // code 0 makes the parent test fail.
        return 0;
    }
    QApplication app(argc, argv);
    TestDialogSeams tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dialogseams.moc"
