/*
 * Stores the output folder of each key in an INI file under the application's data folder and
 * checks a folder before use. load and choose open the file through settingsPath on every call, so
 * a folder chosen is what the next load returns; the desktop is the fallback in both.
 */
#include "outputfolder.h"

#include "core/appidentity.h"
#include "core/logging.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>

namespace outputfolder {

namespace {

QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace

QString settingsPath()
{
    return QDir(AppIdentity::dataDir(QCoreApplication::applicationName())).filePath(QStringLiteral("settings.ini"));
}

QString load(const QString& key)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // A missing key yields the desktop path.
    return settings.value(key, desktop()).toString();
}

void choose(QWidget* parent, QLineEdit* edit, const QString& key)
{
    const QString start = edit->text().isEmpty() ? desktop() : edit->text();
    const QString folder = FileDialog::getExistingDirectory(parent, QStringLiteral("Путь для выгрузки"), start);
    // Cancelling the chooser returns an empty string, leaving both the edit and the settings
    // unchanged.
    if (folder.isEmpty())
        return;
    edit->setText(folder);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(key, folder);
    // Syncing forces the write so that status reports its outcome; a failure is only logged, and
    // the edit keeps the new folder.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        VLOG_WARNING(QStringLiteral("%1 could not be written").arg(settingsPath()));
}

bool check(QWidget* parent, const QString& folder)
{
    // A path naming a file rather than a directory fails here too.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    MessageBox::critical(parent, QStringLiteral("Импорт данных из ФН"),
                         QStringLiteral("Путь для выгрузки не доступен"));
    return false;
}

} // namespace outputfolder
