// The service utility speaks Russian in Qt's own dialogs too: its start-up installs Qt's
// Russian translation before the first box, so the store's first question and every file
// dialog read Russian whatever the system locale. The dialogs here take their real path.

#include "app/mainwindow.h"
#include "app/servicestartup.h"
#include "core/appidentity.h"
#include "core/qttranslation.h"
#include "modal.h"
#include "qttexts.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QtTest>

class TestStartupTexts : public QObject
{
    Q_OBJECT

private slots:
    void missingTranslationGoesOn();
    void firstQuestionAndFileDialogInRussian();
};

void TestStartupTexts::missingTranslationGoesOn()
{
    // A root with no translation makes the install report false, and the app keeps Qt's English
    // texts. QtTest runs slots in declared order, so this runs before startService installs the
    // Russian translator.
    QVERIFY(!installQtTranslation(*QCoreApplication::instance(), testenv::root() + QStringLiteral("/none")));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

void TestStartupTexts::firstQuestionAndFileDialogInRussian()
{
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    QString question;
    QStringList buttons;
    // Answers Yes so start-up goes on to the window callback, which the test later requires to
    // have run.
    testmodal::whenShown<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        buttons = qttexts::buttons(box);
        box->button(QMessageBox::Yes)->click();
    });

    QStringList dialogTexts;
    bool ran = false;
    const int rc = velmora::service::startService(*app, {QStringLiteral("velmoraservice")}, [&](MainWindow& window) {
        ran = true;
        // Registered inside the callback so that it catches the file dialog and not the store's
        // earlier question.
        testmodal::whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialogTexts = qttexts::captions(dialog);
            // Rejecting makes getSaveFileName return an empty name, so the callback returns 0.
            dialog->reject();
        });
        const QString chosen = FileDialog::getSaveFileName(&window, QStringLiteral("Сохранить в файл"), testenv::root(),
                                                           QStringLiteral("CSV (*.csv)"));
        return chosen.isEmpty() ? 0 : 5;
    });
    QVERIFY(ran);
    QCOMPARE(rc, 0);
    QCOMPARE(question, QStringLiteral("БД отсутствует или повреждена. Пересоздать БД?"));
    for (const char* caption : {"Да", "Нет", "Отмена"})
        QVERIFY2(buttons.contains(QString::fromUtf8(caption)), qPrintable(buttons.join(QLatin1Char('|'))));
    for (const char* caption : {"Перейти к:", "Имя файла:", "Типы файлов:", "Сохранить", "Отмена"})
        QVERIFY2(dialogTexts.contains(QString::fromUtf8(caption)), qPrintable(dialogTexts.join(QLatin1Char('|'))));
    // The English label must be replaced, not shown beside the Russian one.
    QVERIFY(!dialogTexts.contains(QStringLiteral("File name:")));
}

VELMORA_TEST_GUI_MAIN_REAL_DIALOGS(TestStartupTexts)
#include "tst_startuptexts.moc"
