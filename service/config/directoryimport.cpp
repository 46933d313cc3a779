/*
 * Reads an OFD or marking-server list file, decodes it to UTF-8, parses it as CSV and adds each
 * row with a valid port to the local database through the record classes. addRows wraps the whole
 * parse in one transaction: readRows drives the CSV reader and notes the skipped lines,
 * TableWriter saves and counts the rows, and a save failure, a reader exception or a cancel from
 * the proceed callback ends in a rollback. importListFile adds the file reading, a progress dialog
 * that answers proceed, and a message box for each outcome. The list folder is a process-wide
 * static that setListFolder overrides.
 */
#include "directoryimport.h"

#include "common/csvreader.h"
#include "common/textdecoding.h"
#include "store/bomofd.h"
#include "store/bomserver.h"
#include "store/database.h"
#include "widgets/messagebox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QWidget>

#include <exception>
#include <string>

namespace directoryimport {

namespace {

QString& folderOverride()
{
    // Empty means no override, so listFolder falls back to the program's folder.
    static QString folder;
    return folder;
}

QString text(const std::string& value)
{
    // The explicit length keeps embedded null bytes from cutting the text short.
    return QString::fromUtf8(value.data(), int(value.size()));
}

bool isPort(unsigned int port)
{
    // Port 0 counts as invalid, like anything above 65535.
    return port >= 1 && port <= 65535;
}

// The rows of one kind's list, one store call per row that passes.
class TableWriter
{
public:
    explicit TableWriter(const std::function<bool(int)>& proceed) : proceed(proceed) {}

    // False when the database refused the row; error then tells why.
    bool storeOfd(const std::string& inn, const std::string& url, unsigned int port, const std::string& name,
                  const std::string& site)
    {
        // Each row is a fresh record, so saving adds a row; existing rows are neither looked up
        // nor merged.
        BomOfd record(velmora::db::localConnectionName());
        record.setName(text(name));
        record.setInn(text(inn));
        record.setSite(text(site));
        record.setUrl(text(url));
        record.setPort(int(port));
        return save(record);
    }

    bool storeOism(const std::string& name, const std::string& url, unsigned int port)
    {
        BomOism record(velmora::db::localConnectionName());
        record.setName(text(name));
        record.setUrl(text(url));
        record.setPort(int(port));
        return save(record);
    }

    // Asked after each stored row.
    bool goOn() const { return !proceed || proceed(stored); }

    int stored = 0;
    QString error;

private:
    bool save(PerObject& record)
    {
        record.setModified(true);
        // A save that reports success but leaves the record outside the Synced state also fails,
        // and an empty database error is replaced by a fixed text so the failure always carries a
        // reason.
        if (!record.save() || record.state != PerObject::Synced) {
            error = record.lastError().text();
            if (error.isEmpty())
                error = QString::fromUtf8("строка не сохранена");
            return false;
        }
        ++stored;
        return true;
    }

    std::function<bool(int)> proceed;
};

// Reads every data row, stores those with a valid port and notes the others. False when a
// row could not be stored or proceed cancelled (result tells which).
bool readRows(Kind kind, const QString& fileName, const QByteArray& data, TableWriter& writer, Result& result)
{
    std::string name, inn, site, url;
    unsigned int port = 0;
    if (kind == Kind::Ofd) {
        auto reader = openCsv<5>(fileName, data);
        // The header is matched by column name, so this order is the order in which read_row fills
        // its arguments.
        readCsvHeader(*reader, "inn", "url", "port", "name", "site");
        while (reader->read_row(inn, url, port, name, site)) {
            if (!isPort(port)) {
                // The reader's file line of the row just read, so the numbers shown match the
                // file's own lines.
                result.skippedLines.append(int(reader->get_file_line()));
                continue;
            }
            // A failed save returns at once with outcome still Failed, and addRows then rolls
            // back.
            if (!writer.storeOfd(inn, url, port, name, site))
                return false;
            if (!writer.goOn()) {
                result.outcome = Result::Cancelled;
                return false;
            }
        }
        return true;
    }
    auto reader = openCsv<3>(fileName, data);
    readCsvHeader(*reader, "name", "url", "port");
    while (reader->read_row(name, url, port)) {
        if (!isPort(port)) {
            result.skippedLines.append(int(reader->get_file_line()));
            continue;
        }
        if (!writer.storeOism(name, url, port))
            return false;
        if (!writer.goOn()) {
            result.outcome = Result::Cancelled;
            return false;
        }
    }
    return true;
}

} // namespace

QString listFolder()
{
    const QString& folder = folderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setListFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString listPath(Kind kind)
{
    return listFolder() + (kind == Kind::Ofd ? QStringLiteral("/ofd_list.csv") : QStringLiteral("/oism_list.csv"));
}

QByteArray toUtf8(const QByteArray& raw, QString* error)
{
    const DecodedText decoded = decodeTextFile(raw);
    if (error)
        *error = decoded.error;
    return decoded.utf8;
}

Result addRows(Kind kind, const QString& fileName, const QByteArray& data,
               const std::function<bool(int stored)>& proceed)
{
    Result result;
    QSqlDatabase db = velmora::db::localDatabase();
    // Without a transaction nothing is read, and the outcome stays Failed with the database's
    // error.
    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    TableWriter writer(proceed);
    bool complete = false;
    // A reader exception ends the loop with complete still false, so the rows already saved are
    // rolled back below.
    try {
        complete = readRows(kind, fileName, data, writer, result);
    } catch (const std::exception& e) {
        // The CSV reader's format errors (io::error::base) name the file, line and column.
        writer.error = QString::fromUtf8(e.what());
    }
    result.stored = writer.stored;
    // Commit is tried only when every row was read; a failed commit falls through to the rollback
    // with the database's error.
    if (complete && db.commit()) {
        result.outcome = Result::Done;
        return result;
    }
    if (complete)
        writer.error = db.lastError().text();
    db.rollback();
    // A cancel keeps its outcome and carries no error text; every other path becomes Failed with
    // the writer's error.
    if (result.outcome != Result::Cancelled) {
        result.outcome = Result::Failed;
        result.error = writer.error;
    }
    // After the rollback no row remains, so the count goes back to 0.
    result.stored = 0;
    return result;
}

bool importListFile(QWidget* parent, Kind kind)
{
    const QString fileTitle = QString::fromUtf8("Загрузка из файла");
    // Messages after the file was read are titled after the parent window; the open failure uses
    // the fixed file title.
    const QString title = parent ? parent->windowTitle() : fileTitle;
    QFile file(listPath(kind));
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox::critical(parent, fileTitle, QString::fromUtf8("Ошибка чтения файла"));
        return false;
    }
    const QByteArray raw = file.readAll();
    file.close();

    QString undecodable;
    const QByteArray data = toUtf8(raw, &undecodable);
    if (!undecodable.isEmpty()) {
        MessageBox::Request box;
        box.icon = QMessageBox::Critical;
        box.parent = parent;
        box.title = title;
        box.text = QString::fromUtf8("Ошибка при загрузке");
        box.informativeText = undecodable + QString::fromUtf8("\nСправочник не изменен.");
        MessageBox::ask(box);
        return false;
    }
    // The newline count stands in for the row count, header included, and stored counts are
    // clamped to it; qMax keeps a file without newlines from giving a maximum below the minimum of
    // 1.
    QProgressDialog progress(fileTitle, QString::fromUtf8("Прервать"), 1, qMax(1, int(data.count('\n'))), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With a minimum duration of 0 this shows the dialog at once.
    progress.setValue(1);
    const Result result = addRows(kind, QFileInfo(file).fileName(), data, [&progress](int stored) {
        if (progress.wasCanceled())
            return false;
        progress.setValue(qMin(stored, progress.maximum()));
        return true;
    });
    // Hides the progress dialog before any message box opens.
    progress.reset();

    switch (result.outcome) {
    case Result::Cancelled:
        // A cancel needs no message, since the directory is unchanged.
        return false;
    case Result::Failed: {
        MessageBox::Request box;
        box.icon = QMessageBox::Critical;
        box.parent = parent;
        box.title = title;
        box.text = QString::fromUtf8("Ошибка при загрузке");
        box.informativeText = result.error + QString::fromUtf8("\nСправочник не изменен.");
        MessageBox::ask(box);
        return false;
    }
    case Result::Done:
        break;
    }
    if (!result.skippedLines.isEmpty()) {
        QStringList lines;
        // At most ten line numbers are listed, then an ellipsis; 12 skipped lines show the first
        // ten numbers and "...".
        for (int line : result.skippedLines.mid(0, 10))
            lines.append(QString::number(line));
        if (result.skippedLines.size() > 10)
            lines.append(QStringLiteral("..."));
        MessageBox::warning(parent, title,
                            QString::fromUtf8("Загружено строк: %1. Пропущено строк с некорректным портом "
                                              "(допустимо от 1 до 65535): %2 (строки файла: %3).")
                                .arg(result.stored)
                                .arg(result.skippedLines.size())
                                .arg(lines.join(QStringLiteral(", "))));
    }
    // A Done outcome returns true whether or not rows were skipped.
    return true;
}

} // namespace directoryimport
