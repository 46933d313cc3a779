/*
 * Runs the update command. After the information query, query_private checks that the device can
 * take a network image, and findFirmware picks the best file under the folder.
 * FirmwareImage::reload then reads that file again, and its bytes go to the update query. Progress
 * signals from that query reach updated(), which prints every tenth percent; the command finishes
 * when the query ends well or with its error.
 */
#include "cmdupdate.h"

#include "core/logging.h"
#include "jsonvalue.h"
#include "net/netqueryupdate.h"

CmdUpdate::CmdUpdate(const QString& address, const QString& serial, const QString& folder, bool proxy, QObject* parent)
    : Cmd(address, serial, QString(), parent), viaProxy(proxy), firmwareFolder(folder)
{
}

void CmdUpdate::run()
{
    VLOG_FUNC();
    startWithInfo(netController, viaProxy, [this](const QByteArray& response) { query_private(response); });
}

void CmdUpdate::query_private(QByteArray response)
{
    VLOG_FUNC();
    const Json info = velmora::parseJson(response);
    const quint16 version = quint16(jsonvalue::integer(info, "version"));
    const quint16 build = quint16(jsonvalue::integer(info, "build"));
    const quint16 flags = quint16(jsonvalue::integer(info, "flags"));
    const QString unsupported = QStringLiteral("Версия ККТ не поддерживается");
    // A reply without flash_bank is treated as firmware that cannot be updated this way.
    if (!jsonvalue::has(info, "flash_bank")) {
        print_text(unsupported);
        finish();
        return;
    }
    const quint8 bank = quint8(jsonvalue::integer(info, "flash_bank"));
    // Firmware up to 2.54, and early builds, cannot take an image over the network.
    if (version <= 0x2036 || bank == 0 || build <= 51) {
        print_text(unsupported);
        finish();
        return;
    }

    // The search fills chosenImage, which is the reference reload() checks the file against.
    const QString path = find_firmware(firmwareFolder, version, build, flags, bank);
    if (path.isEmpty()) {
        print_text(QStringLiteral("Не найден подходящий файл прошивки"));
        finish();
        return;
    }
    print_text(QStringLiteral("Найден файл прошивки %1").arg(path));

    // The file is read again for the upload: what goes to the device must be the image that
    // passed the checks, not one replaced or cut short since.
    QByteArray image;
    switch (FirmwareImage::reload(path, chosenImage, &image)) {
    case FirmwareImage::Reloaded:
        break;
    case FirmwareImage::NotOpened:
        print_text(QStringLiteral("Ошибка открытия файла %1").arg(path));
        finish();
        return;
    case FirmwareImage::Changed:
        print_text(QStringLiteral("Файл прошивки %1 изменился после проверки").arg(path));
        finish();
        return;
    }

    // Starting at 0 keeps a first report of 0 % from being printed.
    lastPercent = 0;
    NetQueryUpdate* query = netController.update(image);
    connect(query, &NetQuery::updated, this, &CmdUpdate::updated);
    runQuery(query, [this](const QByteArray&) { finish(); });
}

QString CmdUpdate::find_firmware(const QString& folder, quint16 version, quint16 build, quint16 flags, quint8 bank)
{
    VLOG_FUNC();
    FirmwareTarget target;
    target.version = version;
    target.build = build;
    target.flags = flags;
    target.bank = bank;
    return findFirmware(
        folder, target, [](const QString& path) { print_text(QStringLiteral("Проверка %1").arg(path)); }, &chosenImage);
}

void CmdUpdate::updated(int pos, int max)
{
    if (max <= 0 || pos < 0)
        return;
    // The 64-bit product keeps pos * 100 from overflowing int; for example pos 237568 of max
    // 475136 gives 50, printed as 50 %.
    const int percent = int(qint64(pos) * 100 / max);
    // Repeated reports of the same percent print nothing; only a new percent that is a multiple of
    // 10 is printed.
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    if (percent % 10 == 0)
        print_text(QStringLiteral("Завершено %1 %").arg(percent));
}
