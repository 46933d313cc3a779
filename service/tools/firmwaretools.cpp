/*
 * Lets the user reread the device's version, choose a firmware image from a folder or a
 * boot-loader image from a file, and upload either one through the NetController that setDevice
 * aims. The identity given to the constructor is only shown; searches and uploads wait until a
 * reread succeeds and, except for choosing a boot image, until the identity is complete. The busy
 * flag keeps one query at a time and is cleared when the query finishes or is cancelled. A chosen
 * image is held as its path plus parsed header and is reloaded and checked against the current
 * identity just before upload.
 */
#include "firmwaretools.h"

#include "common/netqueryobject.h"
#include "core/json.h"
#include "firmwarerules.h"
#include "net/netquerygetinfo.h"
#include "net/netqueryupdate.h"
#include "net/netqueryupdateboot.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Unsupported = QStringLiteral("Для данной версии обновление ПО ККТ не поддерживается");
const QString RereadFirst = QStringLiteral("Обновите информацию о текущей версии ПО ККТ!");
const QString NoFileChosen = QStringLiteral("Не выбран файл прошивки!");

// Auto-default is off, so pressing Enter in the dialog does not click these buttons.
QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

// Plain text keeps values taken from the device or from files from being read as rich text.
QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

FirmwareTools::FirmwareTools(const DeviceVersion& info, QWidget* parent) : QDialog(parent), identity(info)
{
    setWindowTitle(QStringLiteral("Обновление ПО ККТ"));

    stateGroup = new QGroupBox(QStringLiteral("Состояние ПО ККТ"), this);
    currentVersion = valueLabel(stateGroup);
    bootVersion = valueLabel(stateGroup);
    auto* reread = button(QStringLiteral(" Перечитать состояние из ККТ "), stateGroup);
    connect(reread, &QPushButton::clicked, this, &FirmwareTools::onGetCurrentVersion);
    auto* stateForm = new QFormLayout(stateGroup);
    stateForm->addRow(QStringLiteral("Текущая версия:"), currentVersion);
    stateForm->addRow(QStringLiteral("Версия загрузчика:"), bootVersion);
    stateForm->addRow(reread);

    auto* firmwareGroup = new QGroupBox(QStringLiteral("Обновление ПО ККТ"), this);
    auto* searchFolder = button(QStringLiteral(" Найти в папке... "), firmwareGroup);
    connect(searchFolder, &QPushButton::clicked, this, &FirmwareTools::onSearchFolder);
    firmwareLabel = valueLabel(firmwareGroup);
    auto* updateFirmware = button(QStringLiteral(" Обновить ПО ККТ "), firmwareGroup);
    connect(updateFirmware, &QPushButton::clicked, this, &FirmwareTools::onUpdateFirmware);
    auto* firmwareGrid = new QGridLayout(firmwareGroup);
    firmwareGrid->addWidget(searchFolder, 0, 1);
    firmwareGrid->addWidget(firmwareLabel, 1, 0);
    firmwareGrid->addWidget(updateFirmware, 1, 1);

    auto* bootGroup = new QGroupBox(QStringLiteral("Обновление загрузчика"), this);
    auto* searchBoot = button(QStringLiteral(" Найти образ загрузчика "), bootGroup);
    connect(searchBoot, &QPushButton::clicked, this, &FirmwareTools::onSearchBoot);
    bootLabel = valueLabel(bootGroup);
    auto* updateBoot = button(QStringLiteral(" Обновить загрузчик "), bootGroup);
    connect(updateBoot, &QPushButton::clicked, this, &FirmwareTools::onUpdateBoot);
    auto* bootGrid = new QGridLayout(bootGroup);
    bootGrid->addWidget(searchBoot, 0, 1);
    bootGrid->addWidget(bootLabel, 1, 0);
    bootGrid->addWidget(updateBoot, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stateGroup);
    layout->addWidget(firmwareGroup);
    layout->addWidget(bootGroup);
    layout->addStretch(1);
    // Only the width is set; the height stays what the layout gives.
    resize(480, height());
}

void FirmwareTools::setDevice(QString serialNumber, QString deviceAddress)
{
    serial = serialNumber;
    address = deviceAddress;
    controller.setDevice(address, serial);
    // Shows the constructor's identity at once; reread stays false until the device answers.
    updateCurrentVersion();
}

void FirmwareTools::updateCurrentVersion()
{
    stateGroup->setTitle(QStringLiteral("Состояние ПО ККТ"));
    currentVersion->setText(identity.toString());
    // An old build returns before the boot version is set, so that label stays empty.
    if (identity.build < firmwarerules::MinFirmwareBuild) {
        MessageBox::information(this, windowTitle(), Unsupported);
        return;
    }
    // A boot version of 0 leaves the label with its previous text.
    if (identity.bootVersion != 0)
        bootVersion->setText(firmwarerules::bootVersionText(identity.bootVersion));
}

void FirmwareTools::onGetCurrentVersion()
{
    if (busy)
        return;
    busy = true;
    // busy is set before the query starts, so a second click is ignored until the query ends.
    NetQuery* query = controller.getInfo();
    // Cleared however the query ends: a failed or cancelled read must not lock the dialog.
    connect(query, &NetQuery::finished, this, [this]() { busy = false; });
    connect(query, &NetQuery::cancelled, this, [this]() { busy = false; });
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray& reply) {
        busy = false;
        // An empty reply leaves the identity and the reread flag as they were.
        if (reply.isEmpty())
            return;
        identity.fromJson(velmora::parseJson(reply));
        // Only a successful reread unlocks the searches and uploads through ready().
        reread = true;
        updateCurrentVersion();
    });
    runner->run(query, this, QStringLiteral("Получение версии ПО ККТ"), true);
}

bool FirmwareTools::ready(Needs needs)
{
    // Choosing a boot image needs only a reread; the firmware search and both uploads also need
    // the version word, build, flash bank and interface all nonzero.
    if (!reread || (needs == Needs::FullIdentity && !firmwarerules::identityComplete(identity))) {
        MessageBox::warning(this, windowTitle(), RereadFirst);
        return false;
    }
    return true;
}

void FirmwareTools::clearFirmwareChoice()
{
    firmwarePath.clear();
    firmwareImage = FirmwareImage();
    firmwareLabel->clear();
}

void FirmwareTools::clearBootChoice()
{
    bootPath.clear();
    bootImage = BootImage();
    bootLabel->clear();
}

void FirmwareTools::onSearchFolder()
{
    // Cancelling the folder dialog or finding no suitable image clears any earlier choice and
    // reports it.
    if (busy || !ready(Needs::FullIdentity))
        return;
    const QString folder = FileDialog::getExistingDirectory(this, QStringLiteral("Обновить из папки"));
    QString found;
    FirmwareImage image;
    if (!folder.isEmpty()) {
        // The search walks subfolders and may take time; the cursor is restored as soon as it
        // returns.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        found = firmwarerules::findFirmware(folder, identity, &image);
        QApplication::restoreOverrideCursor();
    }
    if (found.isEmpty()) {
        clearFirmwareChoice();
        MessageBox::information(this, windowTitle(), QStringLiteral("Не найден подходящий файл прошивки"));
        return;
    }
    firmwarePath = found;
    firmwareImage = image;
    firmwareLabel->setText(firmwarerules::imageText(image));
}

void FirmwareTools::onSearchBoot()
{
    if (busy || !ready(Needs::Reread))
        return;
    // The old boot choice is dropped before the file dialog opens, so cancelling leaves nothing
    // chosen.
    clearBootChoice();
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Найти образ загрузчика"));
    if (path.isEmpty())
        return;
    BootImage image;
    // Only Loaded goes on; both failures are reported and keep the choice empty.
    switch (BootImage::load(path, nullptr, &image)) {
    case deviceimage::NotOpened:
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка открытия файла"));
        return;
    case deviceimage::BadFormat:
        MessageBox::critical(this, windowTitle(), QStringLiteral("Некорректный формат файла"));
        return;
    case deviceimage::Loaded:
        break;
    }
    // Only a strictly greater version passes, so the installed boot loader cannot be chosen again.
    if (!firmwarerules::bootNewer(image, identity)) {
        MessageBox::warning(this, windowTitle(), QStringLiteral("Уже установлена более новая версия прошивки"));
        return;
    }
    bootPath = path;
    bootImage = image;
    bootLabel->setText(firmwarerules::bootVersionText(image.version));
}

// Opens the file again only to get Qt's text for why it cannot be read.
void FirmwareTools::fileOpenError(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    MessageBox::critical(this, windowTitle(), file.errorString());
}

QByteArray FirmwareTools::reloadFirmware()
{
    // What goes to the device is checked again on the very bytes sent: the file may have been
    // replaced or cut short since it was chosen, and the device may have been re-read.
    QByteArray image;
    const FirmwareImage::Reload result = FirmwareImage::reload(firmwarePath, firmwareImage, &image);
    if (result == FirmwareImage::NotOpened) {
        fileOpenError(firmwarePath);
        return QByteArray();
    }
    // A changed file, or an image the current identity no longer accepts (for example after a
    // reread moved the flash bank), drops the choice so the user must search again.
    if (result == FirmwareImage::Changed || !firmwarerules::suits(firmwareImage, identity)) {
        clearFirmwareChoice();
        MessageBox::critical(
            this, windowTitle(),
            QStringLiteral("Выбранный файл прошивки изменился или не подходит для ККТ. Выполните поиск заново"));
        return QByteArray();
    }
    // Empty on every failure; callers treat an empty array as already reported and stop.
    return image;
}

QByteArray FirmwareTools::reloadBoot()
{
    QByteArray image;
    // Boot reloads return FirmwareImage's result type, so the firmware checks carry over, with
    // bootNewer in place of suits.
    const FirmwareImage::Reload result = BootImage::reload(bootPath, bootImage, &image);
    if (result == FirmwareImage::NotOpened) {
        fileOpenError(bootPath);
        return QByteArray();
    }
    if (result == FirmwareImage::Changed || !firmwarerules::bootNewer(bootImage, identity)) {
        clearBootChoice();
        MessageBox::critical(
            this, windowTitle(),
            QStringLiteral("Выбранный файл загрузчика изменился или не подходит для ККТ. Выберите его заново"));
        return QByteArray();
    }
    return image;
}

// busy stays set for the upload; the completion runs only from the runner's finished signal.
void FirmwareTools::runUpload(NetQuery* query, const QString& title, const std::function<void()>& completion)
{
    busy = true;
    connect(query, &NetQuery::finished, this, [this]() { busy = false; });
    connect(query, &NetQuery::cancelled, this, [this]() { busy = false; });
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [completion](const QByteArray&) { completion(); });
    runner->run(query, this, title, true);
}

void FirmwareTools::onUpdateFirmware()
{
    if (busy || !ready(Needs::FullIdentity))
        return;
    // Checked again because a reread since the dialog opened may have changed the build.
    if (identity.build < firmwarerules::MinFirmwareBuild) {
        MessageBox::information(this, windowTitle(), Unsupported);
        return;
    }
    if (firmwarePath.isEmpty()) {
        MessageBox::critical(this, windowTitle(), NoFileChosen);
        return;
    }
    const QByteArray image = reloadFirmware();
    if (image.isEmpty())
        return;
    runUpload(controller.update(image), QStringLiteral("Обновление ПО ККТ"), [this]() {
        MessageBox::information(this, windowTitle(),
                                QStringLiteral("Обновление завершено. Необходимо перечитать конфигурацию ККТ.\n"
                                               "Дождитесь перезагрузки ККТ и нажмите ОК"));
        // updated lets the operations page ask for a configuration reload after exec returns.
        updated = true;
        accept();
    });
}

void FirmwareTools::onUpdateBoot()
{
    if (busy || !ready(Needs::FullIdentity))
        return;
    // Boot uploads need build 83 or later, a higher floor than the 52 that firmware uploads need.
    if (identity.build < firmwarerules::MinBootBuild) {
        MessageBox::information(this, windowTitle(), Unsupported);
        return;
    }
    if (bootPath.isEmpty()) {
        MessageBox::critical(this, windowTitle(), NoFileChosen);
        return;
    }
    const QByteArray image = reloadBoot();
    if (image.isEmpty())
        return;
    // Unlike the firmware update, the dialog stays open and updated stays false.
    runUpload(controller.updateBoot(image), QStringLiteral("Обновление загрузчика"),
              [this]() { MessageBox::information(this, windowTitle(), QStringLiteral("Обновление завершено")); });
}
