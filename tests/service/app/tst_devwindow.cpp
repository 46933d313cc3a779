// The device window: its labels and escaped links, the tools button by firmware build, a
// card that cannot be loaded, the address change with and without the reachability
// question, the comment, refused saves that keep the old values, and the working windows
// it opens.

#include "app/devconfigwindow.h"
#include "app/devwindow.h"
#include "appfixture.h"
#include "cloud/ui/devicedataprovider.h"
#include "common/inputipdialog.h"
#include "common/networksettings.h"
#include "goods/goodswindow.h"
#include "journal/operwindow.h"
#include "scriptedecho.h"
#include "settingssandbox.h"
#include "testenv.h"
#include "tools/utilswindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using apptest::answerInput;

namespace {

// Answers the next address dialogs, one per entry: OK with the address, or cancel for a
// null entry. Each dialog's initial text goes to `offered` when given.
void answerAddresses(const QStringList& addresses, QStringList* offered = nullptr)
{
    // An empty list registers no handler, which ends the chain of answers.
    if (addresses.isEmpty())
        return;
    // The handler for the next dialog is registered inside this one before the answer, so a dialog
    // that opens again after this answer is caught by the following entry.
    testmodal::whenShown<InputIpDialog>([addresses, offered](InputIpDialog* dialog) {
        if (offered)
            offered->append(dialog->edit->text());
        answerAddresses(addresses.mid(1), offered);
        const QString address = addresses.first();
        // A null QString entry rejects the dialog; any other entry is typed into the edit and
        // accepted.
        if (address.isNull()) {
            dialog->reject();
            return;
        }
        dialog->edit->setText(address);
        dialog->accept();
    });
}

} // namespace

// Each test opens a DevWindow on a device of a fresh world and works it through label links and
// buttons, with settings kept in a sandbox and dialog and message answers queued beforehand.
class TestDevWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void labels();
    void toolsButtonByBuild_data();
    void toolsButtonByBuild();
    void unloadableCard_data();
    void unloadableCard();
    void addressWithoutPing();
    void unreachableAddress();
    void addressWithoutIcmpFacility();
    void comment();
    void refusedSavesKeepOldValues();
    void workingWindows();

private:
    std::unique_ptr<DevWindow> open(qint64 id);
    QString stored(qint64 id, const QString& column) const
    {
        // ifnull turns a NULL column into an empty string, so a cleared or never-set value
        // compares equal to QString().
        return scalar(world->db(),
                      QStringLiteral("select ifnull(%1, '') from device where id = %2").arg(column).arg(id))
            .toString();
    }

    // Keeps the settings written by a test, such as setSkipPing, from reaching the next one; it is
    // made in init before the world and dropped in cleanup after it.
    std::unique_ptr<SettingsSandbox> settings;
    std::unique_ptr<apptest::World> world;
    qint64 orgId = 0;
};

void TestDevWindow::init()
{
    MessageBox::clear();
    settings = std::make_unique<SettingsSandbox>();
    world.reset();
    world = std::make_unique<apptest::World>();
    orgId = world->addOrg(QStringLiteral("ООО <Альфа>"));
}

void TestDevWindow::cleanup()
{
    // The world is released before the settings sandbox, the reverse of the order init builds them
    // in.
    world.reset();
    settings.reset();
}

std::unique_ptr<DevWindow> TestDevWindow::open(qint64 id)
{
    // show takes the device id and loads the card; the window belongs to the returned unique_ptr
    // and is not deleted on close.
    auto window = std::make_unique<DevWindow>();
    window->show(id);
    return window;
}

void TestDevWindow::labels()
{
    const qint64 plain = world->addDevice(orgId, QStringLiteral("0001"));
    auto window = open(plain);
    QCOMPARE(window->windowTitle(), QStringLiteral("ККТ: 0001"));
    // deviceId reports the id the window was shown with.
    QCOMPARE(window->deviceId(), plain);
    // The device's cloud data follows the shown device.
    auto* provider = window->findChild<DeviceDataProvider*>();
    QVERIFY(provider);
    QCOMPARE(provider->deviceId(), plain);
    QCOMPARE(window->serialLabel->text(), QStringLiteral("0001"));
    QCOMPARE(window->versionLabel->text(), QStringLiteral("3.64.120"));
    // The organisation name contains angle brackets and its label uses plain text, so the name is
    // shown as stored.
    QCOMPARE(window->orgLabel->text(), QStringLiteral("ООО <Альфа>"));
    // An unset address and an unset comment show as links with an italic placeholder text.
    QCOMPARE(window->addressLabel->text(), QStringLiteral("<a href=#><i>Задайте IP адрес</i></a>"));
    QCOMPARE(window->commentLabel->text(), QStringLiteral("<a href=#><i>Добавить комментарий</i></a>"));
    QCOMPARE(window->orgLabel->textFormat(), Qt::PlainText);

    // Stored texts are shown as typed, never read as markup.
    const qint64 marked =
        world->addDevice(orgId, QStringLiteral("0002"), QStringLiteral("3.64.120"), QStringLiteral("10.0.0.5:8080"));
    // A comment that looks like markup, and an address with a port, check the escaping of the link
    // labels.
    execSql(world->db(), QStringLiteral("update device set comment = '<img src=x> & \"1\"' where id = %1").arg(marked));
    auto other = open(marked);
    QCOMPARE(other->addressLabel->text(), QStringLiteral("<a href=#>10.0.0.5:8080</a>"));
    // Angle brackets, the ampersand and the double quotes appear as entities inside the link, so
    // the label shows the stored text rather than an image.
    QCOMPARE(other->commentLabel->text(), QStringLiteral("<a href=#>&lt;img src=x&gt; &amp; &quot;1&quot;</a>"));
    // Loading either card shows no message.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestDevWindow::toolsButtonByBuild_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("tools");
    // Build 66 of the 3.60 line hides the tools button and build 67 shows it; the offline default
    // version shows it as well.
    QTest::newRow("66") << "3.60.66" << false;
    QTest::newRow("67") << "3.60.67" << true;
    QTest::newRow("offline default") << "3.64.120" << true;
}

void TestDevWindow::toolsButtonByBuild()
{
    QFETCH(QString, version);
    QFETCH(bool, tools);
    auto window = open(world->addDevice(orgId, QStringLiteral("0001"), version));
    // isHidden reads the widget's own hidden flag, so the check does not depend on whether the
    // window is mapped on screen.
    QCOMPARE(!window->toolsButton->isHidden(), tools);
    // The config button is shown for every version in the table.
    QVERIFY(!window->configButton->isHidden());
}

void TestDevWindow::unloadableCard_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("unsupported") << "3.66.1"
                                 << "Версия ПО ККТ 3.66.1 не поддерживается";
    // An empty version makes the test use id 999, for which no device row exists, so the card is
    // missing rather than unsupported.
    QTest::newRow("no row") << ""
                            << "Ошибка чтения конфигурации из базы данных";
}

void TestDevWindow::unloadableCard()
{
    QFETCH(QString, version);
    QFETCH(QString, text);
    const qint64 id = version.isEmpty() ? 999 : world->addDevice(orgId, QStringLiteral("0001"), version);
    // Made on the heap with WA_DeleteOnClose, because the window closes itself after the loading
    // error; the QPointer becomes null once it has been deleted.
    auto* window = new DevWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<DevWindow> alive(window);
    MessageBox::answerNext(QMessageBox::Ok);
    // The Ok queued above answers the error box that show raises while loading the card.
    window->show(id);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка конфигурации ККТ"));
    QCOMPARE(MessageBox::lastShown().text, text);
    // QTRY_VERIFY runs the event loop until the deferred deletion has happened.
    QTRY_VERIFY(alive.isNull());
}

void TestDevWindow::addressWithoutPing()
{
    // With the ping skipped, the new address is stored without any reachability question.
    NetworkSettings::setSkipPing(true);
    const qint64 id =
        world->addDevice(orgId, QStringLiteral("0001"), QStringLiteral("3.64.120"), QStringLiteral("10.0.0.5"));
    auto window = open(id);
    QStringList offered;
    answerAddresses({QStringLiteral("kassa.local:8081")}, &offered);
    // Emitting linkActivated directly runs the same path as a click on the address link.
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    // The dialog is offered the stored address, and the host name with a port is stored exactly as
    // typed.
    QCOMPARE(offered, QStringList{QStringLiteral("10.0.0.5")});
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(stored(id, QStringLiteral("ipaddr")), QStringLiteral("kassa.local:8081"));
    QCOMPARE(window->addressLabel->text(), QStringLiteral("<a href=#>kassa.local:8081</a>"));

    // Cancelled: nothing changes.
    answerAddresses({QString()});
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    // The cancelled dialog leaves the address stored by the first change.
    QCOMPARE(stored(id, QStringLiteral("ipaddr")), QStringLiteral("kassa.local:8081"));
}

void TestDevWindow::unreachableAddress()
{
    const qint64 id =
        world->addDevice(orgId, QStringLiteral("0001"), QStringLiteral("3.64.120"), QStringLiteral("10.0.0.5"));
    auto window = open(id);
    // A host name is never pinged: it counts as unreachable, and no packet is sent.
    QStringList offered;
    // The first answer types kassa.local; after the No keeps the old address, the dialog opens
    // again offering kassa.local, and the null second entry cancels it.
    answerAddresses({QStringLiteral("kassa.local"), QString()}, &offered);
    MessageBox::answerNext(QMessageBox::No);
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Смена адреса ККТ"));
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("ККТ по адресу kassa.local не доступен. Все равно сменить адрес?"));
    QCOMPARE(offered, (QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("kassa.local")}));
    // Neither the database nor the label takes the refused address.
    QCOMPARE(stored(id, QStringLiteral("ipaddr")), QStringLiteral("10.0.0.5"));
    QCOMPARE(window->addressLabel->text(), QStringLiteral("<a href=#>10.0.0.5</a>"));

    answerAddresses({QStringLiteral("kassa.local")});
    // Answering Yes to the same question stores the host name even though it did not answer.
    MessageBox::answerNext(QMessageBox::Yes);
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(stored(id, QStringLiteral("ipaddr")), QStringLiteral("kassa.local"));
    QCOMPARE(window->addressLabel->text(), QStringLiteral("<a href=#>kassa.local</a>"));
}

void TestDevWindow::addressWithoutIcmpFacility()
{
    // The machine lets the program send no echo: the question says that the address could
    // not be checked, and how to work without the check.
    const scriptedecho::Scope echo;
    // setSkipPing is not called here, so the check runs and meets the scripted missing facility
    // instead of a missing reply.
    scriptedecho::answer().noFacility = true;
    const qint64 id =
        world->addDevice(orgId, QStringLiteral("0001"), QStringLiteral("3.64.120"), QStringLiteral("10.0.0.5"));
    auto window = open(id);
    answerAddresses({QStringLiteral("10.0.0.6")});
    MessageBox::answerNext(QMessageBox::Yes);
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    // Only one message is shown: this question takes the place of the unreachable one, and Yes
    // stores the new address.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Смена адреса ККТ"));
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("Не удалось проверить, отвечает ли ККТ по адресу 10.0.0.6: система не дает программе "
                            "отправить ping (ICMP). Чтобы работать без проверки, включите «Работать без ping» в "
                            "настройках (кнопка «Настройки» главного окна). Все равно сменить адрес?"));
    QCOMPARE(stored(id, QStringLiteral("ipaddr")), QStringLiteral("10.0.0.6"));
}

void TestDevWindow::comment()
{
    const qint64 id = world->addDevice(orgId, QStringLiteral("0001"));
    auto window = open(id);
    // Angle brackets are stored as typed and escaped only in the label.
    answerInput(QStringLiteral("касса <1>"));
    emit window->commentLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(stored(id, QStringLiteral("comment")), QStringLiteral("касса <1>"));
    QCOMPARE(window->commentLabel->text(), QStringLiteral("<a href=#>касса &lt;1&gt;</a>"));

    // A cancelled input, given by false, keeps the stored comment.
    answerInput(QString(), false);
    emit window->commentLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(stored(id, QStringLiteral("comment")), QStringLiteral("касса <1>"));

    // Accepting an empty text clears the comment, and the label returns to the placeholder.
    answerInput(QString());
    emit window->commentLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(stored(id, QStringLiteral("comment")), QString());
    QCOMPARE(window->commentLabel->text(), QStringLiteral("<a href=#><i>Добавить комментарий</i></a>"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestDevWindow::refusedSavesKeepOldValues()
{
    NetworkSettings::setSkipPing(true);
    const qint64 id =
        world->addDevice(orgId, QStringLiteral("0001"), QStringLiteral("3.64.120"), QStringLiteral("10.0.0.5"));
    auto window = open(id);
    // Device updates are refused only after the window is open, so loading the card still works.
    world->refuse(QStringLiteral("device"), QStringLiteral("update"));

    answerAddresses({QStringLiteral("10.0.0.6")});
    // Ok answers the error box raised by the refused address update.
    MessageBox::answerNext(QMessageBox::Ok);
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Смена адреса ККТ"));
    // The label keeps the address that is still stored.
    QCOMPARE(window->addressLabel->text(), QStringLiteral("<a href=#>10.0.0.5</a>"));

    answerInput(QStringLiteral("новый"));
    MessageBox::answerNext(QMessageBox::Ok);
    emit window->commentLabel->linkActivated(QStringLiteral("#"));
    // The comment save fails with a message under its own title, and the label stays at the
    // placeholder.
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Задать комментарий"));
    QCOMPARE(window->commentLabel->text(), QStringLiteral("<a href=#><i>Добавить комментарий</i></a>"));
    QCOMPARE(stored(id, QStringLiteral("ipaddr")), QStringLiteral("10.0.0.5"));
    QCOMPARE(stored(id, QStringLiteral("comment")), QString());

    // The next dialog offers the stored values, not the refused ones.
    world->allow(QStringLiteral("device"), QStringLiteral("update"));
    QStringList offered;
    // A null entry cancels the dialog, so only the offered text is checked.
    answerAddresses({QString()}, &offered);
    emit window->addressLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(offered, QStringList{QStringLiteral("10.0.0.5")});
    // Two messages in total, one for each refused save; the cancelled dialog adds none.
    QCOMPARE(MessageBox::shown().size(), 2);
}

void TestDevWindow::workingWindows()
{
    const qint64 id =
        world->addDevice(orgId, QStringLiteral("0001"), QStringLiteral("3.64.120"), QStringLiteral("10.0.0.5"));
    auto window = open(id);

    // Each button opens its window as a child of the device window, where findChild finds it.
    window->configButton->click();
    auto* config = window->findChild<DevConfigWindow*>();
    QVERIFY(config);
    // WindowModal blocks the device window while it is open, but not the rest of the program.
    QCOMPARE(config->windowModality(), Qt::WindowModal);
    QPointer<QWidget> closed(config);
    config->close();
    // The config window is deleted once closed, which the QPointer shows after the event loop has
    // run.
    QTRY_VERIFY(closed.isNull());

    window->goodsButton->click();
    auto* goods = window->findChild<GoodsWindow*>();
    QVERIFY(goods);
    QVERIFY(goods->isVisible());
    QCOMPARE(goods->windowModality(), Qt::WindowModal);
    QVERIFY(goods->testAttribute(Qt::WA_DeleteOnClose));
    // The titles of the goods, journal and tools windows each name the device's serial in
    // brackets.
    QCOMPARE(goods->windowTitle(), QStringLiteral("Номенклатура [ККТ 0001]"));
    QPointer<QWidget> gone(goods);
    goods->close();
    QTRY_VERIFY(gone.isNull());

    window->logButton->click();
    auto* journal = window->findChild<OperWindow*>();
    QVERIFY(journal);
    QCOMPARE(journal->windowModality(), Qt::WindowModal);
    QCOMPARE(journal->windowTitle(), QStringLiteral("Журнал смен [ККТ 0001]"));
    // The same QPointer is reused for each window, so each check waits for that window's own
    // deletion.
    gone = journal;
    journal->close();
    QTRY_VERIFY(gone.isNull());

    window->toolsButton->click();
    auto* tools = window->findChild<UtilsWindow*>();
    QVERIFY(tools);
    QCOMPARE(tools->windowModality(), Qt::WindowModal);
    QCOMPARE(tools->windowTitle(), QStringLiteral("Инструменты [ККТ 0001]"));
    gone = tools;
    tools->close();
    QTRY_VERIFY(gone.isNull());
    // None of the four windows shows a message when opened or closed.
    QVERIFY(MessageBox::shown().isEmpty());
}

VELMORA_TEST_GUI_MAIN(TestDevWindow)
#include "tst_devwindow.moc"
