/*
 * Builds the connection-parameters page of the add-device wizard and the three ways to fill it:
 * searching the LAN for a serial to learn its address, asking the device at an address for its
 * serial, and picking from a network browse dialog. The wizard calls setWiredMode,
 * setSerialSearchVisible, showBrowseButton or showWifiHint before the page appears. isComplete
 * gates the wizard on both fields being non-blank and is rechecked through completeChanged on
 * every edit. Both searches are modal; when they fail, the page ends with the WiFi hint or an
 * error in infoLabel.
 */
#include "paramspage.h"

#include "core/tags.h"
#include "discovery/devicelocator.h"
#include "import/replyfields.h"
#include "infoquery.h"
#include "net/netcontroller.h"
#include "net/netquery.h"
#include "widgets/browsedevicedialog.h"
#include "widgets/messagebox.h"
#include "widgets/netprogressdialog.h"
#include "widgets/reachability.h"

#include <QGridLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString AddressPattern = QStringLiteral(
    "^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])"
    ":[0-9]{1,5}$");

// The search by address gives the device longer than the check before a query.
constexpr int SearchPingMs = 2000;

} // namespace

QString wifiHintText(const QString& localAddress)
{
    return QStringList{
        QStringLiteral("Проверьте подключение ККТ к вашей WiFi сети и распечатайте отчет из раздела меню "
                       "\"Администратор / Настройка / Печать настроек\"."),
        QStringLiteral("Найдите строчку IP:"),
        QStringLiteral("Сравните IP кассы и IP вашего компьютера, который равен %1. Три первые группы цифр у "
                       "кассы и у компьютера должны совпадать.")
            .arg(localAddress),
        QStringLiteral("Введите значение IP ККТ в поле \"IP адрес\" и нажмите кнопку \"Найти по IP адресу\""),
    }
        .join(QLatin1Char('\n'));
}

QString localIpv4Address()
{
    QString found;
    // The loop keeps overwriting found, so when several adapters qualify, the last address listed
    // wins.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            found = address.toString();
    return found;
}

ParamsPage::ParamsPage(QWidget* parent)
    : QWizardPage(parent),
      serialEdit(new QLineEdit(this)),
      ipEdit(new QLineEdit(this)),
      serialSearchButton(new QPushButton(QStringLiteral("Найти по зав.номеру"), this)),
      ipSearchButton(new QPushButton(QStringLiteral("Найти по IP адресу"), this)),
      browseButton(new QPushButton(QStringLiteral("Обзор сети"), this)),
      infoLabel(new QLabel(this)),
      controller(new NetController(this))
{
    setTitle(QStringLiteral("Параметры подключения"));
    // The serial accepts 1 to 20 digits only.
    serialEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{1,20}$")), serialEdit));
    ipEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(AddressPattern), ipEdit));
    // The browse button stays hidden until showBrowseButton is called on the wired path.
    browseButton->hide();
    infoLabel->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Заводской номер:"), this), 0, 0);
    grid->addWidget(serialEdit, 0, 1);
    grid->addWidget(serialSearchButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("IP адрес:"), this), 1, 0);
    grid->addWidget(ipEdit, 1, 1);
    grid->addWidget(ipSearchButton, 1, 2);
    grid->addWidget(browseButton, 2, 1);
    // The spacer in column 3 spans all three rows and pushes the fields to the left.
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(24);
    layout->addWidget(infoLabel);
    layout->addStretch(1);

    // Enter starts a search only for acceptable text (the validator lets returnPressed
    // through only then); the buttons start it whatever the text.
    connect(serialEdit, &QLineEdit::returnPressed, this, &ParamsPage::searchIpAddr);
    connect(serialSearchButton, &QPushButton::clicked, this, &ParamsPage::searchIpAddr);
    connect(ipEdit, &QLineEdit::returnPressed, this, &ParamsPage::searchSerial);
    connect(ipSearchButton, &QPushButton::clicked, this, &ParamsPage::searchSerial);
    connect(browseButton, &QPushButton::clicked, this, &ParamsPage::browseNetwork);
    // Emitting completeChanged makes the wizard call isComplete again and update its buttons.
    connect(serialEdit, &QLineEdit::textChanged, this, &ParamsPage::completeChanged);
    connect(ipEdit, &QLineEdit::textChanged, this, &ParamsPage::completeChanged);
}

bool ParamsPage::isComplete() const
{
    // Text made only of whitespace counts as empty.
    return !serialEdit->text().trimmed().isEmpty() && !ipEdit->text().trimmed().isEmpty();
}

QString ParamsPage::serial() const
{
    return serialEdit->text().trimmed();
}

QString ParamsPage::ipAddr() const
{
    // The text is not trimmed; only commas change.
    return ipEdit->text().replace(QLatin1Char(','), QLatin1Char('.'));
}

void ParamsPage::setWiredMode(bool wired)
{
    serialSearchButton->setVisible(wired);
    if (wired) {
        serialEdit->setFocusPolicy(Qt::StrongFocus);
        serialEdit->setFocus();
    } else {
        // In WiFi mode the serial field cannot take focus, so input starts in the address field.
        serialEdit->setFocusPolicy(Qt::NoFocus);
        ipEdit->setFocusPolicy(Qt::StrongFocus);
        ipEdit->setFocus();
    }
}

void ParamsPage::setSerialSearchVisible(bool visible)
{
    serialSearchButton->setVisible(visible);
}

void ParamsPage::setIpSearchVisible(bool visible)
{
    ipSearchButton->setVisible(visible);
}

void ParamsPage::showBrowseButton()
{
    browseButton->show();
}

void ParamsPage::showWifiHint()
{
    infoLabel->setText(wifiHintText(localIpv4Address()));
}

void ParamsPage::browseNetwork()
{
    BrowseDeviceDialog dialog(this);
    // A cancelled browse leaves both fields as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DeviceLocator::DeviceInfo device = dialog.selectedDevice();
    // setText fires textChanged, so the page's completeness is rechecked.
    serialEdit->setText(QString::fromLatin1(device.serial));
    ipEdit->setText(QString::fromLatin1(device.ip));
}

void ParamsPage::searchIpAddr()
{
    if (serialEdit->text().isEmpty()) {
        MessageBox::critical(this, window()->windowTitle(), QStringLiteral("Введите заводской номер ККТ"));
        return;
    }
    infoLabel->clear();

    NetProgressDialog progress(this, true);
    progress.setWindowTitle(QStringLiteral("Поиск ККТ %1").arg(serialEdit->text()));
    progress.setLabelText(QStringLiteral("Идет поиск ККТ в сети..."));
    progress.reset();

    // The search blocks its thread for one round of probes and answers; it ends on its own,
    // bounded by the locator's own limits.
    auto* locator = new DeviceLocator;
    locator->targetSerial = serialEdit->text().trimmed().toLatin1();
    auto* thread = new QThread;
    locator->moveToThread(thread);
    // run executes in the worker thread once that thread starts.
    connect(thread, &QThread::started, locator, &DeviceLocator::run);
    QByteArray found;
    bool done = false;
    // The blocking connection holds the locator's thread until the lambda returns on the main
    // thread. The references to found, done and progress stay valid because this function does not
    // return until done is set.
    connect(
        locator, &DeviceLocator::finished, &progress,
        [&, locator]() {
            done = true;
            // The list is final once finished() is out, and the locator's thread waits for
            // nothing more: it is read here, on the main thread.
            if (!locator->devices.isEmpty())
                found = locator->devices.first().ip;
            progress.close();
        },
        Qt::BlockingQueuedConnection);
    // Both the thread and the locator delete themselves once the thread stops, so this function
    // does no cleanup of its own.
    connect(locator, &DeviceLocator::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, locator, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    // Each exec returns when the dialog closes; if the user closes it before the search ends, it
    // simply opens again.
    while (!done)
        progress.exec();
    // found holds the first device's address, or is empty when nothing answered.
    deviceIpFound(found);
}

void ParamsPage::deviceIpFound(QByteArray ipaddr)
{
    // Finding nothing leads to the WiFi hint rather than an error box.
    if (ipaddr.isEmpty())
        showWifiHint();
    else
        ipEdit->setText(QString::fromLatin1(ipaddr));
}

void ParamsPage::searchSerial()
{
    if (ipEdit->text().isEmpty()) {
        MessageBox::critical(this, window()->windowTitle(), QStringLiteral("Введите IP адрес ККТ"));
        return;
    }
    infoLabel->clear();
    const QString address = ipAddr();
    // Any non-zero result is a failure code, which is also passed on to the message text.
    const int pinged = reachability::ping(address, reachability::Echo::Send, SearchPingMs);
    if (pinged != 0) {
        // Without an echo facility nothing is known of the device: no advice on its network.
        if (pinged != PingChecker::NoIcmp)
            showWifiHint();
        MessageBox::critical(
            this, QStringLiteral("Поиск ККТ по IP адресу"),
            reachability::text(reachability::Notice::NotAnswering, address, pinged, reachability::Echo::Send));
        return;
    }
    const InfoOutcome outcome = queryDeviceInfo(this, controller, address);
    // A cancelled query leaves the page unchanged.
    if (!outcome.cancelled)
        queryDeviceCompleted(outcome.code, outcome.response);
}

void ParamsPage::queryDeviceCompleted(int error, QByteArray response)
{
    // A network error gets only the WiFi hint; every other error code is shown as text.
    if (error == NetQuery::NetworkError) {
        showWifiHint();
        return;
    }
    if (error != 0) {
        infoLabel->setText(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        return;
    }
    const Json reply = replyfields::parse(response);
    if (reply.is_null()) {
        infoLabel->setText(QStringLiteral("Ошибка разбора ответа ККТ"));
        return;
    }
    // The reply's serial is decoded as UTF-8 and set directly, bypassing the digit validator.
    serialEdit->setText(QString::fromUtf8(replyfields::text(reply, tags::Serial)));
}
