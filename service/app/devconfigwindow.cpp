/*
 * Shows one device card's configuration as tabbed pages built for its firmware version, and moves
 * the profile between the pages, the database, a file and the device. loadCard() loads the card
 * and its parameter set, creates the bundle and builds the pages from it. The tool bar actions and
 * the registration requests go through a CommitGate. Reads and writes run modally through
 * exchangedialog::run, and their results are handled straight after in onDeviceReply() and
 * onWritten(). The state field records where the shown profile came from, and registerDevice()
 * needs it to be ProfileRead.
 */
#include "devconfigwindow.h"

#include "common/inputipdialog.h"
#include "common/issuewidget.h"
#include "common/networksettings.h"
#include "common/uploadsettings.h"
#include "config/configpages.h"
#include "config/devicewidget.h"
#include "config/registrationtab53.h"
#include "configexchange/configread.h"
#include "configexchange/configwrite.h"
#include "core/clock.h"
#include "core/wholefile.h"
#include "devicecard/devicecard.h"
#include "goods/goodsicons.h"
#include "model/bomconfig.h"
#include "model/bomconfigfactory.h"
#include "registration/registration.h"
#include "registration/registrationexpert.h"
#include "registration/regsummary.h"
#include "widgets/commitgate.h"
#include "widgets/exchangedialog.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Title of the boxes that report a card that cannot be loaded.
const QString LoadCardTitle = QStringLiteral("Загрузка конфигурации ККТ");

} // namespace

// The window shares the goods window's and the shift journal's tool icons; only the
// export icon is its own.
static void initConfigWindowIcons()
{
    Q_INIT_RESOURCE(devconfigwindow);
    initGoodsIcons();
}

DevConfigWindow::DevConfigWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    // The icons are registered before the actions below take their resource paths.
    initConfigWindowIcons();

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    tabs = new QTabWidget(central);
    grid->addWidget(tabs, 0, 0);
    setCentralWidget(central);

    statusBar()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    addressLabel = new QLabel(this);
    // The address is stored text, never markup.
    addressLabel->setTextFormat(Qt::PlainText);
    addressLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The label is at least as wide as a padded dotted four-part address, so the status bar does
    // not jump when the address changes.
    addressLabel->setMinimumSize(addressLabel->fontMetrics().size(0, QStringLiteral(" 000.000.000.000 ")));
    statusBar()->addPermanentWidget(addressLabel);

    auto* bar = new QToolBar(this);
    bar->setMovable(false);
    bar->setFloatable(false);
    // Hiding the toggle action keeps the bar out of the context menu, so it cannot be switched
    // off.
    bar->toggleViewAction()->setVisible(false);
    bar->setIconSize(QSize(40, 40));
    addToolBar(bar);
    // Every action stores, validates, repairs, writes or exports the pages: each takes what
    // the cell editors of the pages still hold first.
    gate = new CommitGate(this);
    actions << gate->addAction(bar, QIcon(QStringLiteral(":/icons/download")), QStringLiteral("Загрузка из ККТ"), this,
                               &DevConfigWindow::loadFromDevice)
            << gate->addAction(bar, QIcon(QStringLiteral(":/icons/upload")), QStringLiteral("Выгрузка в ККТ"), this,
                               &DevConfigWindow::saveToDevice)
            << gate->addAction(bar, QIcon(QStringLiteral(":/icons/save")), QStringLiteral("Сохранить профиль"), this,
                               &DevConfigWindow::saveLocal)
            << gate->addAction(bar, QIcon(QStringLiteral(":/icons/export")), QStringLiteral("Экспорт в файл"), this,
                               &DevConfigWindow::onExport)
            << gate->addAction(bar, QIcon(QStringLiteral(":/icons/validate")), QStringLiteral("Проверка"), this,
                               &DevConfigWindow::onValidate)
            << gate->addAction(bar, QIcon(QStringLiteral(":/icons/repair")), QStringLiteral("Исправление"), this,
                               &DevConfigWindow::onRepair);
    bar->addSeparator();
    profileLabel = new QLabel(bar);
    profileLabel->setStyleSheet(QStringLiteral("QLabel { font:bold; margin-left: 8px; }"));
    // The label's action is kept so that loadCard() can show the label together with the tool bar
    // actions.
    profileLabelAction = bar->addWidget(profileLabel);

    // There is no card yet, so the title falls back to the generic one.
    updateTitle();
}

DevConfigWindow::~DevConfigWindow()
{
    // The dock is hidden while the window goes down; that is no request to undock it. Its
    // issues point into the pages, so they go first.
    if (issues) {
        disconnect(issues, nullptr, this, nullptr);
        issues->list->clear();
    }
    // The pages are deleted here explicitly, ahead of bundle and card, rather than being left to
    // the widget tree's later teardown.
    qDeleteAll(pages);
    pages.clear();
    bundle.reset();
    card.reset();
}

bool DevConfigWindow::hasProfile() const
{
    return card && card->hasProfile();
}

void DevConfigWindow::show(qlonglong id)
{
    // The window is shown before the load, so a failed load's box appears over it; a failed first
    // load then closes it again.
    QMainWindow::show();
    if (loadCard(id))
        updateTitle();
    else
        close();
}

bool DevConfigWindow::loadCard(qint64 id)
{
    for (QAction* action : qAsConst(actions))
        action->setVisible(true);
    profileLabelAction->setVisible(true);

    std::unique_ptr<DeviceCard> loaded;
    try {
        loaded = DeviceCard::load(id);
    } catch (const DeviceException& e) {
        MessageBox::critical(this, LoadCardTitle, e.message);
        // A failed load keeps any card shown before: the result is true only when a card was
        // already loaded, so show() closes a window that has none.
        return card != nullptr;
    }
    std::unique_ptr<DeviceParams> params = loaded->params();
    if (!params) {
        // A card load accepts only versions a parameter set exists for; should that ever
        // differ, the window refuses the card instead of laying out pages it cannot fill.
        MessageBox::critical(this, LoadCardTitle, ConfigRead::unsupportedText(loaded->versionText));
        return card != nullptr;
    }
    // The card is replaced only once its parameter set is known to exist.
    card = std::move(loaded);

    const QByteArray image = card->config();
    // A stored image dates the label by its save date; without one the state becomes ProfileEmpty
    // and the label reads as an empty profile.
    if (!image.isEmpty())
        setProfileState(ProfileStored, card->configDate());
    else
        setProfileState(ProfileEmpty, Clock::now());

    const DeviceVersion& v = card->version;
    // The bundle is chosen by firmware major, minor and build, the country from the version flags,
    // and the FFD version from the parameters' registration.
    bundle = BomConfigFactory::instance()->create(v.major, v.minor, v.build, countryFromFlags(v.flags),
                                                  params->registration.ffdVersion);
    // The pages are rebuilt for the new bundle before each one is loaded from the parameter set.
    rebuildPages();
    for (DeviceWidget* page : qAsConst(pages))
        page->load(params.get());
    addressLabel->setText(card->ipAddr());
    return true;
}

void DevConfigWindow::setProfileState(int newState, const QDateTime& date)
{
    // state is set whatever the case, before the label; registerDevice() checks it for
    // ProfileRead.
    state = newState;
    // The date is formatted in the system locale's short form even for the empty profile, where it
    // goes unused.
    const QString when = QLocale::system().toString(date, QLocale::ShortFormat);
    switch (newState) {
    case ProfileStored:
        profileLabel->setText(QStringLiteral("Архивный профиль от ") + when);
        break;
    case ProfileRead:
        profileLabel->setText(QStringLiteral("Профиль загружен из ККТ ") + when);
        break;
    case ProfileWritten:
        profileLabel->setText(QStringLiteral("Профиль выгружен в ККТ ") + when);
        break;
    default:
        profileLabel->setText(QStringLiteral("Пустой профиль"));
        break;
    }
}

bool DevConfigWindow::storeParams(QByteArray& image)
{
    if (!card)
        return false;
    // This fails only without a card or without a parameter set for its version; otherwise each
    // page writes into the set in page order, and the set is serialised into image.
    std::unique_ptr<DeviceParams> params = card->deviceParams();
    if (!params)
        return false;
    for (DeviceWidget* page : qAsConst(pages))
        page->store(params.get());
    params->save(image);
    return true;
}

void DevConfigWindow::createPages()
{
    // Without a bundle no pages are created, and the tab widget stays empty.
    if (!bundle)
        return;
    const BomConfig& b = *bundle;
    for (const ConfigPage& entry : createConfigPages(b.major, b.minor, b.build, b.country, b.ffdVersion)) {
        DeviceWidget* page = entry.page;
        // The registration page's two requests are routed through the gate, as the tool bar
        // actions are.
        if (auto* registration = qobject_cast<RegistrationTab53*>(page)) {
            gate->connect(registration, &RegistrationTab53::registerDevice, this, &DevConfigWindow::registerDevice);
            gate->connect(registration, &RegistrationTab53::editRegistration, this, &DevConfigWindow::editRegistration);
        }
        page->tabs = tabs;
        tabs->addTab(page, entry.title);
        pages.append(page);
    }
}

void DevConfigWindow::rebuildPages()
{
    // The issue list is emptied before the pages go, since its entries point into them.
    if (issues)
        issues->list->clear();
    // Updates stay off while the tabs are cleared, the old pages deleted and the new ones created,
    // so the widget repaints once.
    tabs->setUpdatesEnabled(false);
    tabs->clear();
    qDeleteAll(pages);
    pages.clear();
    createPages();
    tabs->setUpdatesEnabled(true);
    updateTitle();
}

void DevConfigWindow::updateTitle()
{
    if (card)
        setWindowTitle(QStringLiteral("Конфигурация ККТ %1").arg(card->serial()));
    else
        setWindowTitle(QStringLiteral("Конфигурация"));
}

void DevConfigWindow::saveLocal()
{
    if (!card)
        return;
    // Nothing is saved rather than a profile that differs from what the pages show.
    if (!pagesStorable())
        return;
    QByteArray image;
    // storeParams() fails here only without a parameter set for the card's version, hence the
    // unsupported-version text.
    if (!storeParams(image)) {
        MessageBox::critical(this, windowTitle(), ConfigRead::unsupportedText(card->version.toString()));
        return;
    }
    // A failed save keeps the profile the card held before, so that neither the label nor
    // an export nor a write shows a profile the database does not have. Version and profile
    // go in one checked save.
    const QByteArray oldImage = card->config();
    const QDateTime oldDate = card->configDate();
    const QDateTime now = Clock::now();
    card->setVersion(card->version.toString());
    card->setConfig(image, now, 0);
    if (!card->save()) {
        // Only the image and its date are restored; the version set above stays on the card.
        card->setConfig(oldImage, oldDate, 0);
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка сохранения профиля в базе данных"));
        return;
    }
    // Only the label changes and state keeps its value, so a profile read from the device and then
    // saved still counts as read for registerDevice().
    profileLabel->setText(QStringLiteral("Архивный профиль от ")
                          + QLocale::system().toString(now, QLocale::ShortFormat));
}

void DevConfigWindow::onExport()
{
    if (!card)
        return;
    const QString name = FileDialog::getSaveFileName(this, QStringLiteral("Имя файла для экспорта"), QString(),
                                                     QStringLiteral("Файлы данных (*.dat);;Все файлы (*.*)"));
    // An empty name means the file dialog was cancelled, and nothing is written.
    if (name.isEmpty())
        return;
    // Written whole or not at all: a failed export leaves any earlier file as it was.
    QString error;
    // The export writes the card's stored profile, not the pages, so changes that are not yet
    // saved are not in the file.
    if (!writeWholeFile(name, card->config(), &error)) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка: %1").arg(error));
        return;
    }
    MessageBox::information(this, windowTitle(), QStringLiteral("Данные экспортированы успешно"));
}

ValidationContext DevConfigWindow::validationContext() const
{
    ValidationContext ctx;
    // Without a card the context keeps its default registration; either way the tax systems are
    // copied from the registration's tax code.
    if (card)
        ctx.registration = RegistrationData(card->state(), true);
    ctx.taxSystems = ctx.registration.taxcode;
    return ctx;
}

void DevConfigWindow::openIssueList()
{
    // The dock is created and connected only once, and later calls show it again. Adding it each
    // time puts it back in the bottom area after onIssueVisibilityChanged() removed it, and the
    // list is emptied for a fresh run.
    if (issues) {
        issues->show();
    } else {
        issues = new IssueWidget(this);
        connect(issues, &QDockWidget::visibilityChanged, this, &DevConfigWindow::onIssueVisibilityChanged);
    }
    addDockWidget(Qt::BottomDockWidgetArea, issues);
    issues->show();
    issues->list->clear();
}

bool DevConfigWindow::pagesStorable()
{
    bool storable = true;
    for (DeviceWidget* page : qAsConst(pages))
        storable = page->checkStorable(nullptr) && storable;
    if (storable)
        return true;
    // Only when some page fails is the list opened and the checks repeated into it, so the list
    // names each failing value.
    openIssueList();
    for (DeviceWidget* page : qAsConst(pages))
        page->checkStorable(issues);
    MessageBox::critical(this, windowTitle(), QStringLiteral("Обнаружены некорректные значения. Профиль не сохранен"));
    return false;
}

void DevConfigWindow::onValidate()
{
    // The list is opened and cleared first, so only this run's issues appear in it.
    openIssueList();

    ValidationContext ctx = validationContext();
    // Every page fills the shared context before any page validates, so a page can check values
    // held by a later page.
    for (DeviceWidget* page : qAsConst(pages))
        page->fillContext(ctx);
    for (DeviceWidget* page : qAsConst(pages))
        page->validate(issues, ctx);
}

void DevConfigWindow::onRepair()
{
    // The repair uses a context filled before any change; onValidate() then builds a fresh context
    // from the repaired pages.
    ValidationContext ctx = validationContext();
    for (DeviceWidget* page : qAsConst(pages))
        page->fillContext(ctx);
    for (DeviceWidget* page : qAsConst(pages))
        page->repair(ctx);
    onValidate();
}

void DevConfigWindow::onIssueVisibilityChanged(bool visible)
{
    // Only a hidden dock is taken out of the window, and adjustSize() then shrinks the window to
    // what is left.
    if (visible || !issues)
        return;
    removeDockWidget(issues);
    adjustSize();
}

void DevConfigWindow::loadFromDevice()
{
    if (!card)
        return;
    const QString title = QStringLiteral("Загрузка из ККТ");
    // The echo setting decides whether the ping is sent, skipped or skippable.
    const reachability::Echo echo = NetworkSettings::echo();
    ConfigRead read(*card, controller);
    QString address = card->ipAddr();
    int pinged = reachability::ping(address, echo);
    // When the stored address answers, the read uses it without asking; otherwise the user is
    // asked for addresses until one answers or the input is cancelled.
    if (pinged != PingChecker::Reachable) {
        for (;;) {
            // Without any ICMP facility another address would fare no better.
            if (pinged == PingChecker::NoIcmp) {
                MessageBox::warning(this, title,
                                    reachability::text(reachability::Notice::NotAvailable, address, pinged, echo));
                return;
            }
            // Each prompt names the last address that failed to answer.
            address = InputIpDialog::getAddress(this, title,
                                                reachability::text(reachability::Notice::NotAvailable, address)
                                                    + QStringLiteral(". Введите адрес:"),
                                                QString(), QString());
            // Cancelling ends the read, and the warning names the card's stored address, not the
            // last one typed.
            if (address.isEmpty()) {
                MessageBox::warning(this, title,
                                    reachability::text(reachability::Notice::NotAvailable, card->ipAddr()));
                return;
            }
            pinged = reachability::ping(address, echo);
            if (pinged == PingChecker::Reachable)
                break;
        }
        // An address the database does not keep is neither shown nor used: the read stops.
        if (!read.takeAddress(address)) {
            MessageBox::critical(this, title, read.text());
            return;
        }
        // The status bar shows the answering address only after the read has accepted it.
        addressLabel->setText(address);
    }
    // The read runs under the exchange dialog with Cancel offered, and its reply is handled as
    // soon as run() returns.
    exchangedialog::run(
        this, read, [&read]() { read.start(); }, QStringLiteral("Запрос состояния ККТ"),
        exchangedialog::Cancel::Offered);
    onDeviceReply(read);
}

void DevConfigWindow::onDeviceReply(ConfigRead& read)
{
    // The busy dialog is modal: the read has ended here, and a failed or cancelled query has
    // been reported by it.
    if (!read.hasEnded())
        return;
    // A refusal gets its own box; any outcome other than Completed ends here with nothing more.
    if (read.outcome() == ConfigExchange::Refused) {
        MessageBox::critical(this, QStringLiteral("Загрузка из ККТ"), read.text());
        return;
    }
    if (read.outcome() != ConfigExchange::Completed)
        return;
    // The bundle is replaced only when the read delivered a new one.
    if (std::unique_ptr<BomConfig> fresh = read.takeBundle())
        bundle = std::move(fresh);
    // The state becomes ProfileRead only when the read brought an image; a read without one keeps
    // the previous state.
    if (read.imageRead())
        setProfileState(ProfileRead, Clock::now());
    // The pages are rebuilt even when the bundle stayed the same, and are then filled from the
    // card's parameter set.
    rebuildPages();
    std::unique_ptr<DeviceParams> params = card->params();
    if (!params)
        return;
    for (DeviceWidget* page : qAsConst(pages))
        page->load(params.get());
}

void DevConfigWindow::saveToDevice()
{
    if (!card)
        return;
    // onValidate() opens the issue list, so issues is set for the count that follows; any issue
    // counted there blocks the write.
    onValidate();
    if (issues->issueCount(3) > 0) {
        MessageBox::critical(this, QStringLiteral("Выгрузка конфигурации в ККТ"),
                             QStringLiteral("Обнаружены критические ошибки. Выгрузка невозможна"));
        return;
    }
    const QString title = QStringLiteral("Выгрузка в ККТ");
    // The reachability check shows its own box when the device does not answer.
    if (!reachability::check(this, title, card->ipAddr(), NetworkSettings::echo()))
        return;
    // A card without a stored profile needs an explicit Yes; any other button, or closing the box,
    // cancels the write.
    if (!card->hasProfile()
        && MessageBox::question(
               this, title,
               QStringLiteral("Нет сохраненного профиля для ККТ. Вы уверены, что хотите выгрузить профиль "
                              "настроек по умолчанию? (все данные в ККТ возможно будут потеряны)"))
               != QMessageBox::Yes)
        return;
    QByteArray image;
    // The image is taken from the pages as they stand, not from the stored profile.
    if (!storeParams(image)) {
        MessageBox::critical(this, title, ConfigRead::unsupportedText(card->version.toString()));
        return;
    }
    // Whether the device reboots after the write is read from the settings before the exchange
    // starts.
    const bool reboot = UploadSettings::rebootAfterUploadConfig();
    ConfigWrite write(*card, controller);
    // No Cancel is offered for the write; image is captured by reference and stays alive as a
    // local until run() returns.
    exchangedialog::run(
        this, write, [&write, &image, reboot]() { write.start(image, reboot); },
        QStringLiteral("Выгрузка конфигурации в ККТ"), exchangedialog::Cancel::NotOffered);
    onWritten(write);
}

void DevConfigWindow::onWritten(const ConfigWrite& write)
{
    // The busy dialog is modal: the write has ended here, and a failed query has been
    // reported by it.
    if (!write.hasEnded() || write.outcome() != ConfigExchange::Completed)
        return;
    // Only a completed write sets ProfileWritten, so registration afterwards asks for a fresh
    // read.
    setProfileState(ProfileWritten, Clock::now());
    MessageBox::information(this, windowTitle(), write.text());
}

bool DevConfigWindow::registrationParams(std::unique_ptr<DeviceParams>& edited, std::unique_ptr<DeviceParams>& stored)
{
    // edited is a fresh parameter set filled from the pages and stored is the card's saved set;
    // both must exist, or the unsupported-version box is shown.
    edited = card->createParams();
    stored = card->params();
    if (!edited || !stored) {
        MessageBox::critical(this, windowTitle(), ConfigRead::unsupportedText(card->version.toString()));
        return false;
    }
    for (DeviceWidget* page : qAsConst(pages))
        page->store(edited.get());
    return true;
}

void DevConfigWindow::registerDevice()
{
    if (!card)
        return;
    // Registration needs the profile state to come from a device read, not from the archive or a
    // write.
    if (state != ProfileRead) {
        MessageBox::critical(this, windowTitle(),
                             QStringLiteral("Перед регистрацией/перерегистрацией перечитайте данные из ККТ!"));
        return;
    }
    std::unique_ptr<DeviceParams> params;
    std::unique_ptr<DeviceParams> stored;
    if (!registrationParams(params, stored))
        return;
    const RegistrationData registration(card->state(), true);
    // The shift flag is taken from the card's state, and an open shift stops the wizard before it
    // starts.
    if (registration.devContext & RegistrationData::AF_SHIFT_OPEN) {
        MessageBox::critical(
            this, windowTitle(),
            QStringLiteral("Смена не закрыта! Закройте смену перед перерегистрацией!\nЕсли вы уверены, что "
                           "смена на ККТ закрыта - перечитайте данные из ККТ перед перерегистрацией"));
        return;
    }
    const DeviceVersion& v = card->version;
    // The wizard gets the FFD version of the stored set, not of the edited one.
    Registration wizard(v.major, v.minor, v.build, countryFromFlags(v.flags), stored->registration.ffdVersion, this);
    wizard.setData(card->id(), card->serial(), params.get(), stored.get(), registration, card->ipAddr());
    wizard.exec();
}

void DevConfigWindow::editRegistration()
{
    // Unlike registerDevice(), this needs a bundle and no particular profile state.
    if (!card || !bundle)
        return;
    std::unique_ptr<DeviceParams> params;
    std::unique_ptr<DeviceParams> stored;
    if (!registrationParams(params, stored))
        return;
    const BomConfig& b = *bundle;
    // The editor has no parent widget, takes its version data from the bundle, and is given the
    // organisation INN of both the edited and the stored set.
    RegistrationExpert editor(b.major, b.minor, b.build, b.country, b.ffdVersion, nullptr);
    editor.setData(card->id(), card->serial(), organisationInn(params.get()), organisationInn(stored.get()),
                   RegistrationData(card->state(), true), card->ipAddr());
    editor.exec();
}
