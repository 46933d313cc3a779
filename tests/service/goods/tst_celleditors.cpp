// What the user typed into a cell whose editor is still open when an action of the window
// runs: the goods window and the agents and clients directories, every action that reads,
// stores, sends or checks a table, through the real windows. Tool-bar actions take no focus,
// so nothing but the window itself commits the editor first. And a price cell opened and
// left without a change writes nothing.
#include "common/issuewidget.h"
#include "common/networksettings.h"
#include "fakemodelsgoods.h"
#include "fakemodelspaged.h"
#include "goods/clienttablewidget.h"
#include "goods/clienttablewindow.h"
#include "goods/goodswindow.h"
#include "goodstest.h"
#include "settingssandbox.h"
#include "store/bommanager.h"
#include "testenv.h"
#include "widgets/cornertableview.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace goodstest;

namespace {

const QString Serial = QStringLiteral("00012345");

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QAction* toolAction(QWidget* window, const QString& text)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

// Opens the cell's editor and types the text into it, as a user does; the editor stays open.
QWidget* typeInto(QAbstractItemView* view, const QModelIndex& cell, const QString& text)
{
    view->setCurrentIndex(cell);
    view->edit(cell);
    QWidget* editor = view->indexWidget(cell);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        spin->selectAll();
        QTest::keyClicks(spin, text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->selectAll();
        line->insert(text);
    }
    return editor;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString storedText(const QString& sql)
{
    return scalar(velmora::db::database(), sql).toString();
}

// Rejects every print preview that opens while it lives, and remembers that one did.
struct PreviewWatch {
    QTimer timer;
    bool opened = false;
    PreviewWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                preview->reject();
            }
        });
        timer.start(10);
    }
};

} // namespace

class TestCellEditors : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> settings;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<FakeRegister> fake;
    QTemporaryDir files;

    // Device 1 of that version with one stored item "1", its goods window shown.
    std::unique_ptr<GoodsWindow> openGoods(const QString& version)
    {
        if (!addDevice(1, version, Serial)
            || !execSql(velmora::db::database(),
                        "insert into goods(dev_id, intcode, name, dept_id, goods_tag, price, excise) "
                        "values (1, '1', 'Хлеб', 1, 1, 10, 0)"))
            return nullptr;
        auto window = std::make_unique<GoodsWindow>();
        window->show(1, {QStringLiteral("Отдел 1")}, Serial, fake->address());
        return window;
    }

private slots:
    void initTestCase()
    {
        BomManager::instance()->registerClasses();
        QVERIFY(files.isValid());
    }

    void init()
    {
        settings = std::make_unique<SettingsSandbox>();
        NetworkSettings::setSkipPing(true);
        store = std::make_unique<TempStore>();
        QCOMPARE(store->initResult, 0);
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        MessageBox::clear();
        FileDialog::clear();
    }
    void cleanup()
    {
        // Torn down before the checks: a failed row must not leave the store open for the
        // next.
        fake.reset();
        store.reset();
        settings.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        QCOMPARE(FileDialog::pendingAnswers(), 0);
        MessageBox::clear();
        FileDialog::clear();
    }

    // Every goods action that reads, stores, sends or checks the table gets what the open
    // editor holds: the stored item's price or name, or the last field of a new row.
    void goodsActionsTakeTheOpenEditor_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("export") << "3.64.120"
                                << "Выгрузка в ККТ" << false << "price"
                                << "99.50";
        QTest::newRow("check") << "3.64.120"
                               << "Проверка" << false << "name"
                               << "";
        QTest::newRow("repair") << "2.57.60"
                                << "Исправление" << false << "name"
                                << "Соль";
        QTest::newRow("save to file") << "3.64.120"
                                      << "Сохранить в файл" << false << "price"
                                      << "99.50";
        QTest::newRow("add goods") << "3.64.120"
                                   << "Добавить товар" << true << "intcode"
                                   << "7";
        QTest::newRow("close the window") << "3.64.120"
                                          << "" << true << "intcode"
                                          << "7";
    }
    void goodsActionsTakeTheOpenEditor()
    {
        QFETCH(QString, version);
        QFETCH(QString, action);
        QFETCH(bool, newRow);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        const auto window = openGoods(version);
        QVERIFY(window);
        auto* model = window->findChild<QSqlTableModel*>();
        auto* view = window->findChild<QTableView*>();
        const auto column = [model](const char* name) { return model->fieldIndex(QString::fromLatin1(name)); };
        int row = 0;
        if (newRow) {
            toolAction(window.get(), utf8("Добавить товар"))->trigger();
            row = model->rowCount() - 1;
            QVERIFY(model->setData(model->index(row, column("name")), QStringLiteral("Соль")));
            QVERIFY(model->setData(model->index(row, column("dept_id")), 1));
        }
        QVERIFY(typeInto(view, view->model()->index(row, model->fieldIndex(field)), typed));

        FakeGoodsStore goodsStore;
        const QString path = files.filePath(QStringLiteral("goods.csv"));
        if (action == utf8("Выгрузка в ККТ")) {
            FakeInfoModel info;
            info.goodsCount = 100;
            info.install(*fake);
            goodsStore.install(*fake);
            MessageBox::answerNext(QMessageBox::Ok);
        } else if (action == utf8("Исправление")) {
            fake->enqueue(10, FakeReply::ok(faketlv::u16(11, 0) + faketlv::item(12, QByteArray(1024, 'g'))));
            MessageBox::answerNext(QMessageBox::Ok);
        } else if (action == utf8("Сохранить в файл")) {
            FileDialog::answerNext(path);
        }
        if (action.isEmpty())
            QVERIFY(window->close());
        else
            toolAction(window.get(), action)->trigger();

        if (action == utf8("Выгрузка в ККТ")) {
            QCOMPARE(MessageBox::lastShown().text, utf8("Выгрузка номенклатуры успешно завершена"));
            QCOMPARE(fakemodels::uintValue(goodsStore.entries().value(1), 37), quint64(995000));
        } else if (action == utf8("Проверка")) {
            QListWidget* issues = window->findChild<IssueWidget*>()->list;
            QCOMPARE(issues->count(), 1);
            QCOMPARE(issues->item(0)->text(), utf8("1. Наименование не задано"));
        } else if (action == utf8("Исправление")) {
            QCOMPARE(MessageBox::lastShown().text, utf8("Выгрузка номенклатуры успешно завершена"));
        } else if (action == utf8("Сохранить в файл")) {
            QVERIFY2(fileBytes(path).contains("\"Хлеб\";1;;99.50;"), fileBytes(path).constData());
        } else {
            QCOMPARE(MessageBox::shown().size(), 0);
            QCOMPARE(storedText("select group_concat(intcode || ':' || name, ' ') from goods where dev_id = 1"),
                     utf8("1:Хлеб 7:Соль"));
        }
        // The table and the store hold what was typed.
        if (!newRow) {
            const QString stored = storedText(QStringLiteral("select %1 from goods where intcode = '1'").arg(field));
            QCOMPARE(field == "price" ? QString::number(stored.toDouble(), 'f', 2) : stored, typed);
        }
    }

    // The same for the clients directory: the file gets the typed name, the QR codes the
    // typed contacts. The agents page edits nothing in place.
    void directoryActionsTakeTheOpenEditor_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("save to file") << "Сохранить в файл"
                                      << "name"
                                      << "Новый";
        QTest::newRow("QR codes") << "Генерация QR-кодов"
                                  << "contacts"
                                  << "не телефон";
    }
    void directoryActionsTakeTheOpenEditor()
    {
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QVERIFY(
            execSql(velmora::db::database(), "insert into clients(name, inn, contacts) values ('Старый', '', '1')"));
        ClientTableWindow window;
        window.show();
        window.tabs()->setCurrentWidget(window.clientsPage());
        ClientTableWidget& page = *window.clientsPage();
        emit page.tableView()->verticalHeader()->sectionClicked(0);
        QAbstractItemModel* shown = page.tableView()->model();
        QVERIFY(typeInto(page.tableView(), shown->index(0, page.tableModel()->fieldIndex(field)), typed));

        const QString path = files.filePath(QStringLiteral("clients.csv"));
        PreviewWatch previews;
        if (action == utf8("Сохранить в файл")) {
            FileDialog::answerNext(path);
        } else {
            MessageBox::answerNext(QMessageBox::Ok);
        }
        toolAction(&window, action)->trigger();

        if (action == utf8("Сохранить в файл")) {
            QVERIFY2(fileBytes(path).contains(QStringLiteral("\"Новый\"").toUtf8()), fileBytes(path).constData());
        } else {
            QCOMPARE(MessageBox::lastShown().text, utf8("Контакты для контрагента Старый некорректны"));
            QVERIFY(!previews.opened);
        }
        QCOMPARE(storedText(QStringLiteral("select %1 from clients").arg(field)), typed);
    }

    // A price or excise cell opened and left without typing writes nothing, not even a
    // value the editor cannot show (above its maximum) or one it shows rounded; typing stays
    // within the editor's range.
    void priceCellLeftUntouched_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("typed"); // nothing typed when null
        QTest::addColumn<double>("result");
        QTest::newRow("price above the editor") << "price" << 25000000.0 << QString() << 25000000.0;
        QTest::newRow("excise above the editor") << "excise" << 30000000.0 << QString() << 30000000.0;
        QTest::newRow("price with a third decimal") << "price" << 10.005 << QString() << 10.005;
        QTest::newRow("typed price") << "price" << 25000000.0 << "12.5" << 12.5;
        QTest::newRow("typed beyond the editor") << "price" << 10.0 << "30000000" << 3000000.0;
    }
    void priceCellLeftUntouched()
    {
        QFETCH(QString, field);
        QFETCH(double, stored);
        QFETCH(QString, typed);
        QFETCH(double, result);
        const auto window = openGoods(QStringLiteral("3.64.120"));
        QVERIFY(window);
        QVERIFY(execSql(velmora::db::database(),
                        QStringLiteral("update goods set %1 = %2").arg(field).arg(stored, 0, 'f', 3)));
        auto* model = window->findChild<QSqlTableModel*>();
        QVERIFY(model->select());
        auto* view = window->findChild<QTableView*>();
        const QModelIndex cell = view->model()->index(0, model->fieldIndex(field));
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QDoubleSpinBox*>(view->indexWidget(cell));
        QVERIFY(editor);
        QCOMPARE(editor->maximum(), 20000000.0);
        if (!typed.isNull()) {
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        // Leaving the cell for its neighbour commits the editor, as a click there does.
        view->setCurrentIndex(view->model()->index(0, model->fieldIndex(QStringLiteral("name"))));
        QVERIFY(!view->indexWidget(cell));
        QCOMPARE(scalar(velmora::db::database(), QStringLiteral("select %1 from goods").arg(field)).toDouble(), result);
    }
};

VELMORA_TEST_GUI_MAIN(TestCellEditors)
#include "tst_celleditors.moc"
