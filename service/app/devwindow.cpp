/*
 * Shows one device card in a main window. Serial number, firmware version and organisation appear
 * as plain text. Address and comment are links that open editors and store the change. Four
 * buttons open the configuration, goods, shift journal and tools windows. show() loads the card
 * and the configuration bundle for its firmware; until that succeeds card stays null and every
 * action returns at once. Each child window is window-modal over this one and deleted on close.
 */
#include "devwindow.h"

#include "appicons.h"
#include "cloud/ui/devicedataprovider.h"
#include "common/inputipdialog.h"
#include "common/networksettings.h"
#include "devconfigwindow.h"
#include "devicecard/devicecard.h"
#include "goods/goodswindow.h"
#include "journal/operwindow.h"
#include "model/bomconfigfactory.h"
#include "store/bomorganization.h"
#include "store/database.h"
#include "tools/utilswindow.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Firmware builds before this one have no service tools.
constexpr int FirstToolsBuild = 67;

QLabel* linkLabel(QWidget* parent)
{
    // External opening is off, so a click on the link emits linkActivated for the window's slots
    // instead of following the href.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

QPushButton* iconButton(QWidget* parent, const char* icon)
{
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(80, 80));
    return button;
}

// A stored text inside a link: it is shown as typed, never read as markup.
QString link(const QString& text, const char* placeholder)
{
    // An empty value shows the placeholder in italics as the link, so the field can still be
    // clicked to set it.
    if (text.isEmpty())
        return QStringLiteral("<a href=#><i>%1</i></a>").arg(QString::fromUtf8(placeholder));
    // Escaping keeps a stored value such as a<b shown literally inside the link.
    return QStringLiteral("<a href=#>%1</a>").arg(text.toHtmlEscaped());
}

} // namespace

DevWindow::DevWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    initAppIcons();
    dataProvider = new DeviceDataProvider(this);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    tabs = new QTabWidget(central);
    centralLayout->addWidget(tabs);
    setCentralWidget(central);
    setStatusBar(new QStatusBar(this));

    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    // Stored texts: never read as markup.
    serialLabel = new QLabel(page);
    versionLabel = new QLabel(page);
    orgLabel = new QLabel(page);
    for (QLabel* label : {serialLabel, versionLabel, orgLabel})
        label->setTextFormat(Qt::PlainText);
    addressLabel = linkLabel(page);
    commentLabel = linkLabel(page);
    form->addRow(QStringLiteral("Заводской номер:"), serialLabel);
    form->addRow(QStringLiteral("Версия:"), versionLabel);
    form->addRow(QStringLiteral("Организация:"), orgLabel);
    form->addRow(QStringLiteral("IP адрес:"), addressLabel);
    form->addRow(QStringLiteral("Комментарий:"), commentLabel);
    row->addLayout(form);
    pageLayout->addLayout(row);
    pageLayout->addSpacing(16);
    pageLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    configButton = iconButton(page, ":/icons/config_80");
    goodsButton = iconButton(page, ":/icons/goods_80");
    logButton = iconButton(page, ":/icons/logbook_80");
    toolsButton = iconButton(page, ":/icons/tools_80");
    configButton->setToolTip(QStringLiteral("Конфигурация"));
    goodsButton->setToolTip(QStringLiteral("Товары"));
    logButton->setToolTip(QStringLiteral("Журнал смен"));
    toolsButton->setToolTip(QStringLiteral("Инструменты"));
    for (QPushButton* b : {configButton, goodsButton, logButton, toolsButton})
        buttons->addWidget(b);
    buttons->addStretch();
    pageLayout->addLayout(buttons);
    pageLayout->addSpacing(16);
    tabs->addTab(page, QStringLiteral("Состояние ККТ"));

    connect(configButton, &QPushButton::clicked, this, &DevWindow::showConfig);
    connect(goodsButton, &QPushButton::clicked, this, &DevWindow::showGoods);
    connect(logButton, &QPushButton::clicked, this, &DevWindow::showOperLog);
    connect(toolsButton, &QPushButton::clicked, this, &DevWindow::showUtils);
    connect(addressLabel, &QLabel::linkActivated, this, &DevWindow::onChangeIpAddr);
    connect(commentLabel, &QLabel::linkActivated, this, &DevWindow::onChangeComment);

    resize(480, height());
}

DevWindow::~DevWindow() = default;

qint64 DevWindow::deviceId() const
{
    // deviceId is -1 before a card has loaded, so such a window matches no device when the table
    // looks for an open one.
    return card ? card->id() : -1;
}

QString DevWindow::addressLink(const QString& address)
{
    return link(address, "Задайте IP адрес");
}

QString DevWindow::commentLink(const QString& comment)
{
    return link(comment, "Добавить комментарий");
}

void DevWindow::show(qlonglong id)
{
    // The window is shown before the card loads, and the data provider takes the id even when
    // loading then fails.
    QMainWindow::show();
    dataProvider->setDeviceId(id);
    if (!loadCard(id)) {
        // loadCard has already shown the error; closing ends the window.
        close();
        return;
    }
    setWindowTitle(QStringLiteral("ККТ: %1").arg(card->serial()));
}

bool DevWindow::loadCard(qlonglong id)
{
    std::unique_ptr<DeviceCard> loaded;
    try {
        loaded = DeviceCard::load(id);
    } catch (const DeviceException& error) {
        MessageBox::critical(this, QStringLiteral("Загрузка конфигурации ККТ"), error.message);
        return false;
    }
    // The held card is replaced only after a successful load, so a failed load keeps the previous
    // card and labels.
    card = std::move(loaded);
    serialLabel->setText(card->serial());
    versionLabel->setText(card->versionText);
    addressLabel->setText(addressLink(card->ipAddr()));
    commentLabel->setText(commentLink(card->comment()));
    const DeviceVersion& version = card->version;
    // The bundle is chosen by firmware major, minor and build, and by the country taken from the
    // version flags.
    bomConfig = BomConfigFactory::instance()->create(version.major, version.minor, version.build,
                                                     countryFromFlags(version.flags), 0);

    BomOrganization organization(velmora::db::connectionName());
    organization.setId(card->orgId());
    organization.select();
    // An organisation not found in the database leaves the label as it was.
    if (organization.state == PerObject::Synced)
        orgLabel->setText(organization.name().toString());

    // Build 66 firmware hides the tools button; build 67 and later show it.
    toolsButton->setVisible(bomConfig->build >= FirstToolsBuild);
    return true;
}

void DevWindow::placeChild(QWidget* child)
{
    // The child is window-modal, so this window takes no input while it is open. It is deleted on
    // close, so each button press builds a new one. It opens 32 pixels right and down from this
    // window.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowModality(Qt::WindowModal);
    child->move(window()->pos() + QPoint(32, 32));
}

void DevWindow::showConfig()
{
    if (!card)
        return;
    auto* config = new DevConfigWindow(this);
    placeChild(config);
    config->show(deviceId());
}

void DevWindow::showGoods()
{
    if (!card)
        return;
    const std::unique_ptr<DeviceParams> params = card->params();
    // Goods need the departments block of the parameters, and a version whose parameters or
    // departments are missing is refused by its version text.
    if (!params || !params->departments) {
        MessageBox::critical(this, windowTitle(),
                             QStringLiteral("Версия ПО ККТ %1 не поддерживается").arg(card->versionText));
        return;
    }
    QStringList departments;
    for (const DevDepartment& department : params->departments->departments)
        departments.append(fromDeviceText(department.conv, department.deptName, int(sizeof(department.deptName))));

    auto* goods = new GoodsWindow(this);
    placeChild(goods);
    goods->show(deviceId(), departments, card->serial(), card->ipAddr());
}

void DevWindow::showOperLog()
{
    if (!card || !bomConfig)
        return;
    // The journal gets the bundle's firmware numbers, country and ffdVersion rather than values
    // read from the card.
    auto* journal = new OperWindow(bomConfig->major, bomConfig->minor, bomConfig->build, bomConfig->country,
                                   bomConfig->ffdVersion, this);
    placeChild(journal);
    journal->show(deviceId(), card->serial(), card->ipAddr());
}

void DevWindow::showUtils()
{
    if (!card)
        return;
    auto* tools = new UtilsWindow(this);
    placeChild(tools);
    tools->show(deviceId(), card->serial(), card->ipAddr());
}

void DevWindow::onChangeIpAddr(QString)
{
    if (!card)
        return;
    const QString title = QStringLiteral("Смена адреса ККТ");
    const QString label = QStringLiteral("Введите адрес:");
    QString address = InputIpDialog::getAddress(this, title, label, card->ipAddr(), QString());
    // An empty answer means the dialog was cancelled, and nothing changes.
    if (address.isEmpty())
        return;
    const reachability::Echo echo = NetworkSettings::echo();
    // Each new entry is pinged again. An unreachable address is kept only when the user confirms
    // it; otherwise a new address is asked for, starting from the one typed. Cancelling that
    // dialog abandons the change.
    for (int pinged = reachability::ping(address, echo); pinged != PingChecker::Reachable;
         pinged = reachability::ping(address, echo)) {
        const QString notice = reachability::text(reachability::Notice::NotAvailable, address, pinged, echo);
        if (MessageBox::question(this, title, notice + QStringLiteral(". Все равно сменить адрес?"))
            == QMessageBox::Yes)
            break;
        address = InputIpDialog::getAddress(this, title, label, address, QString());
        if (address.isEmpty())
            return;
    }
    card->setIpAddr(address);
    // On a failed save the card is reloaded from the database, dropping the unsaved address, and
    // the label keeps the old value.
    if (!card->saveDevice()) {
        card->reload();
        MessageBox::critical(this, title, QStringLiteral("Ошибка базы данных: адрес не сохранен."));
        return;
    }
    addressLabel->setText(addressLink(address));
}

void DevWindow::onChangeComment(QString)
{
    if (!card)
        return;
    const QString title = QStringLiteral("Задать комментарий");
    bool ok = false;
    const QString comment =
        QInputDialog::getText(this, title, QStringLiteral("Комментарий:"), QLineEdit::Normal, card->comment(), &ok);
    // Only Cancel stops here. An accepted empty text clears the comment, and the link falls back
    // to its placeholder.
    if (!ok)
        return;
    card->setComment(comment);
    // As with the address, a failed save reloads the card so it holds the stored comment again.
    if (!card->saveDevice()) {
        card->reload();
        MessageBox::critical(this, title, QStringLiteral("Ошибка базы данных: комментарий не сохранен."));
        return;
    }
    commentLabel->setText(commentLink(comment));
}
