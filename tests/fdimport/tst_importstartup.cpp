// The import tool speaks Russian in Qt's own dialogs too: its start-up installs Qt's Russian
// translation before the main window, so boxes and file dialogs read Russian whatever the
// system locale. The dialogs here take their real path.

#include "modal.h"
#include "qttexts.h"
#include "testenv.h"
#include "ui/importstartup.h"
#include "ui/mainwindow.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QtTest>

class TestImportStartup : public QObject
{
    Q_OBJECT

private slots:
    void boxAndFileDialogInRussian();
};

void TestImportStartup::boxAndFileDialogInRussian()
{
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    QStringList buttons;
    QStringList dialogTexts;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    bool ran = false;
    // An empty registry: the main window's first words.
    QString firstText;
    testmodal::whenShown<QMessageBox>([&](QMessageBox* box) {
        firstText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    const int rc = startImportTool(*app, [&](MainWindow& window) {
        ran = true;
        [&]() { QVERIFY(window.isVisible()); }();
        testmodal::whenShown<QMessageBox>([&](QMessageBox* box) {
            buttons = qttexts::buttons(box);
            box->button(QMessageBox::No)->click();
        });
        answer = MessageBox::question(&window, QStringLiteral("Импорт"), QStringLiteral("Продолжить?"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        testmodal::whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialogTexts = qttexts::captions(dialog);
            dialog->reject();
        });
        const QString chosen = FileDialog::getOpenFileName(&window, QStringLiteral("Выбор файла"), testenv::root());
        return chosen.isEmpty() ? 0 : 5;
    });
    QVERIFY(ran);
    QCOMPARE(rc, 0);
    QCOMPARE(firstText, QStringLiteral("Список ККТ пуст. Добавьте ККТ для начала работы"));
    QCOMPARE(answer, QMessageBox::No);
    for (const char* caption : {"Да", "Нет", "Отмена"})
        QVERIFY2(buttons.contains(QString::fromUtf8(caption)), qPrintable(buttons.join(QLatin1Char('|'))));
    for (const char* caption : {"Перейти к:", "Имя файла:", "Типы файлов:", "Открыть", "Отмена"})
        QVERIFY2(dialogTexts.contains(QString::fromUtf8(caption)), qPrintable(dialogTexts.join(QLatin1Char('|'))));
}

VELMORA_TEST_GUI_MAIN_REAL_DIALOGS(TestImportStartup)
#include "tst_importstartup.moc"
