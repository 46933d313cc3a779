/*
 * Builds the logo page: a hint, a preview and a column of five buttons, each wired to one slot.
 * The held DeviceLogo is the source for everything else: the preview image is made from it by
 * toImage, and storeLogo writes its device data into the BomProfile row. setDevice points the
 * controller at the device and reloads the stored logo. Reads from and writes to the device each
 * run through a NetQueryObject whose finished signal carries the reply. Deleting saves an empty
 * logo's data first and clears the held logo only when that save comes back synced.
 */
#include "logowidget.h"

#include "common/netqueryobject.h"
#include "core/json.h"
#include "core/wholefile.h"
#include "net/netqueryreadlogo.h"
#include "net/netquerywritelogo.h"
#include "store/bomprofile.h"
#include "store/database.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ReadTitle = QStringLiteral("Загрузка логотипа из ККТ");
const QString FileTitle = QStringLiteral("Загрузка из файла");
const QString SaveFileTitle = QStringLiteral("Сохранение логотипа в файл");
const QString DeleteTitle = QStringLiteral("Удаление логотипа");
const QString BadFormatText = QStringLiteral("Ошибка формата изображения");

} // namespace

// The page's icons live in this static library; its resources are registered on first use.
static void initToolsResources()
{
    Q_INIT_RESOURCE(tools);
}

// The profile is a child of the widget, so it is deleted with it, and it works on the connection
// that velmora::db::connectionName names.
LogoWidget::LogoWidget(QWidget* parent) : QWidget(parent), profile(new BomProfile(velmora::db::connectionName(), this))
{
    // This must run before the loop below resolves the ":/icons/..." paths, or the buttons get
    // empty icons.
    initToolsResources();
    auto* hint = new QLabel(
        QStringLiteral(
            "Изображение для логотипа должно быть в черно-белой палитре (1 бит) и ширина должна быть кратна 8"),
        this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("font: italic"));

    preview = new QLabel(this);
    preview->setStyleSheet(QStringLiteral("border: 1px solid black"));

    auto* buttons = new QVBoxLayout;
    // A table of icon, caption and member-function pointer lets one loop create and connect all
    // five buttons; the entries' order is the buttons' order from top to bottom.
    struct Action {
        const char* icon;
        QString caption;
        void (LogoWidget::*slot)();
    };
    const Action actions[] = {
        {":/icons/download_16", QStringLiteral(" Загрузить из ККТ "), &LogoWidget::loadFromDevice},
        {":/icons/upload_16", QStringLiteral(" Выгрузить в ККТ "), &LogoWidget::saveToDevice},
        {":/icons/open_folder_16", QStringLiteral(" Загрузить из файла... "), &LogoWidget::loadFromFile},
        {":/icons/diskette", QStringLiteral(" Сохранить в файл... "), &LogoWidget::saveToFile},
        {":/icons/delete_16", QStringLiteral(" Удалить "), &LogoWidget::deleteLogo},
    };
    for (const Action& action : actions) {
        auto* b = new QPushButton(QIcon(QString::fromLatin1(action.icon)), action.caption, this);
        b->setIconSize(QSize(16, 16));
        b->setStyleSheet(QStringLiteral("text-align: left"));
        // The slots take no arguments, so the checked flag that clicked sends is dropped.
        connect(b, &QPushButton::clicked, this, action.slot);
        buttons->addWidget(b);
    }
    // The stretch keeps the buttons packed at the top of their column.
    buttons->addStretch(1);

    auto* row = new QHBoxLayout;
    // The preview takes the spare width and sits at the top; the stretch after the buttons keeps
    // them next to it.
    row->addWidget(preview, 1, Qt::AlignTop);
    row->addLayout(buttons);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(row, 1);

    // The image is still null here, so the page opens with the blank area.
    showLogo();
}

void LogoWidget::setDevice(qlonglong deviceId, const QString& serial, const QString& address)
{
    controller.setDevice(address, serial);
    // The profile is cleared, given the new id and selected again, in that order, so that the row
    // read belongs to the new device.
    profile->clear();
    profile->setDevId(deviceId);
    profile->select();
    // Only a select that leaves the profile Synced replaces the image; otherwise the image and the
    // logo keep what they held before.
    if (profile->state == PerObject::Synced) {
        // A stored logo that does not decode is not shown.
        if (logo.fromDeviceData(profile->logo().toByteArray()) == DeviceLogo::Done)
            image = logo.toImage();
        else
            image = QImage();
    }
    showLogo();
}

void LogoWidget::showLogo()
{
    if (image.isNull()) {
        // The blank area is 256 by 256, so the preview keeps a size when there is no logo.
        QPixmap blank(256, 256);
        blank.fill(Qt::white);
        preview->setPixmap(blank);
    } else {
        preview->setPixmap(QPixmap::fromImage(image));
    }
}

bool LogoWidget::hasProfileRow()
{
    // Another window (a local save of the configuration) may have stored the row since the
    // page opened.
    return profile->findStoredRow();
}

void LogoWidget::storeLogo()
{
    // Without a row, the logo stays only in memory, and no message is shown.
    if (!hasProfileRow())
        return;
    profile->setLogo(logo.toDeviceData());
    // The profile is marked modified before save() so the new logo is written.
    profile->setModified(true);
    profile->save();
}

void LogoWidget::loadFromFile()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Имя файла для загрузки"), QString(),
                                                     QStringLiteral("Все файлы (*.*)"));
    if (path.isEmpty())
        return;
    // Each refusal gets its own message, and any other status falls back to the format message;
    // the preview is left as it was.
    switch (logo.loadFromFile(path)) {
    case DeviceLogo::Done:
        break;
    case DeviceLogo::NotAnImage:
        MessageBox::critical(this, FileTitle, QStringLiteral("Ошибка загрузки изображения"));
        return;
    case DeviceLogo::TooLarge:
        MessageBox::critical(this, FileTitle, QStringLiteral("Размер изображения слишком большой"));
        return;
    default:
        MessageBox::critical(this, FileTitle, BadFormatText);
        return;
    }
    // The bitmap as the device will print it, not the file's own pixels.
    image = logo.toImage();
    showLogo();
    // The preview is updated before storing, so the image is shown even when there is no profile
    // row.
    storeLogo();
}

void LogoWidget::loadFromDevice()
{
    auto* runner = new NetQueryObject(this);
    // The connection is made before run, so the reply reaches logoRead.
    connect(runner, &NetQueryObject::finished, this, &LogoWidget::logoRead);
    runner->run(controller.readLogo(), this, ReadTitle, false);
}

void LogoWidget::logoRead(const QByteArray& reply)
{
    const Json result = velmora::parseJson(reply);
    // A reply that is not an object, has no "data" or has a null "data" ends quietly, with no
    // message.
    if (!result.is_object())
        return;
    const auto it = result.find("data");
    if (it == result.end() || it->is_null())
        return;
    QByteArray data;
    // A "data" value that is not a string, or base64 that fails to decode, leaves the bytes empty;
    // fromDeviceData then decides, and the format message follows if it does not return Done.
    if (it->is_string()) {
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            data = *decoded;
    }
    if (logo.fromDeviceData(data) != DeviceLogo::Done) {
        MessageBox::critical(this, ReadTitle, BadFormatText);
        return;
    }
    // What is stored is the decoded logo encoded again with toDeviceData, not the raw reply.
    storeLogo();
    image = logo.toImage();
    showLogo();
}

void LogoWidget::saveToDevice()
{
    auto* runner = new NetQueryObject(this);
    // The reply is not inspected; the success message follows only from finished being emitted.
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray&) {
        MessageBox::information(this, windowTitle(), QStringLiteral("Выгрузка логотипа успешно завершена"));
    });
    runner->run(controller.writeLogo(logo.toDeviceData()), this, QStringLiteral("Выгрузка логотипа в ККТ"), false);
}

void LogoWidget::saveToFile()
{
    if (image.isNull()) {
        MessageBox::information(this, SaveFileTitle, QStringLiteral("Нет изображения для сохранения"));
        return;
    }
    const QString path = FileDialog::getSaveFileName(this, QStringLiteral("Имя файла для сохранения"), QString(),
                                                     QStringLiteral("Файлы Bitmap (*.bmp)"));
    if (path.isEmpty())
        return;
    // Written whole or not at all, and a failed write is said so.
    WholeFile file(path);
    // Each step runs only if the one before it succeeded, so a failed save is never committed, and
    // a failure at any step gives the same message.
    if (!file.open() || !image.save(file.device(), "BMP") || !file.commit())
        MessageBox::critical(this, SaveFileTitle, QStringLiteral("Ошибка записи файла"));
}

void LogoWidget::deleteLogo()
{
    // Any answer other than Yes leaves the profile and the page unchanged.
    if (MessageBox::question(this, DeleteTitle, QStringLiteral("Подтвердите удаление логотипа из БД"))
        != QMessageBox::Yes)
        return;
    if (hasProfileRow()) {
        // The device data of a default-constructed DeviceLogo takes the place of the stored logo.
        profile->setLogo(DeviceLogo().toDeviceData());
        profile->setModified(true);
        profile->save();
        // Only a synced save clears the held logo and the preview; no row or a failed save leaves
        // them as they are and reports a database error.
        if (profile->state == PerObject::Synced) {
            logo.clear();
            image = QImage();
            showLogo();
            return;
        }
    }
    MessageBox::critical(this, DeleteTitle, QStringLiteral("Ошибка БД"));
}
