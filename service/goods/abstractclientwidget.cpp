/*
 * Provides a shared table page for a directory of records. setUpModel chains the SQL table model
 * through a CheckBoxProxyModel, plus an optional display proxy, into the view, and the actions
 * work on the rows ticked there. Removing, exporting and importing first call settlePendingEdits
 * so that unsaved edits are stored or dropped before the database changes, and removals and
 * imports run in transactions. The Directory given to setUpModel supplies the table name, texts,
 * CSV conversion, deletes and QR entries, and QR codes are printed through a preview dialog.
 */
#include "abstractclientwidget.h"

#include "core/logging.h"
#include "core/wholefile.h"
#include "qrsheet.h"
#include "store/database.h"
#include "widgets/checkboxproxymodel.h"
#include "widgets/cornertableview.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAbstractProxyModel>
#include <QChar>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <algorithm>
#include <csv.h>

namespace {

const QString formatError = QStringLiteral("Ошибка при загрузке. Проверьте формат файла.");

// Inserts the rows through one statement per column set; the number of rows refused.
int insertRows(const QSqlDatabase& db, const QString& table, const QList<DirectoryRow>& rows)
{
    // Consecutive rows with the same key set reuse the prepared statement, and a change of columns
    // prepares again. Example: rows with {name,price}, {name,price}, {name} prepare twice. A row
    // that fails to prepare or to execute adds one to the count, and the rest go on.
    int errors = 0;
    QSqlQuery query(db);
    QString prepared;
    for (const DirectoryRow& row : rows) {
        const QStringList columns = row.keys();
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString text = QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (text != prepared) {
            // Clearing first makes a failed prepare force the next row to prepare again, even with
            // the same columns.
            prepared.clear();
            if (!query.prepare(text)) {
                VLOG_WARNING(QStringLiteral("%1: %2").arg(text, query.lastError().text()));
                ++errors;
                continue;
            }
            prepared = text;
        }
        // Values bind by position, in the order of the column list used for the statement.
        for (int i = 0; i < columns.size(); ++i)
            query.bindValue(i, row.value(columns.at(i)));
        if (!query.exec()) {
            VLOG_WARNING(QStringLiteral("%1: %2").arg(table, query.lastError().text()));
            ++errors;
        }
    }
    return errors;
}

} // namespace

AbstractClientWidget::AbstractClientWidget(QWidget* parent) : QWidget(parent), view(new CornerTableView(this))
{
    view->setStyleSheet(QStringLiteral("QTableView { font-family: Tahoma; font-size: 10pt; } "
                                       "QTableView QHeaderView::section { font-family: Tahoma; font-size: 10pt; }"));
    // Clicking a row header flips that row's check state through the vertical header data of the
    // model shown.
    connect(view->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        QAbstractItemModel* shown = view->model();
        if (!shown)
            return;
        const bool checked = shown->headerData(section, Qt::Vertical, Qt::CheckStateRole).toInt() == Qt::Checked;
        shown->setHeaderData(section, Qt::Vertical, int(checked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
    });
    auto* layout = new QGridLayout(this);
    layout->addWidget(view, 0, 0);
}

void AbstractClientWidget::setUpModel(QSqlTableModel* tableModel, const Directory& pageDirectory,
                                      QAbstractProxyModel* shown)
{
    model = tableModel;
    directory = pageDirectory;
    // The id column keys the checks and is hidden from the view.
    const int idColumn = model->fieldIndex(QStringLiteral("id"));
    checks = new CheckBoxProxyModel(idColumn, this);
    checks->setSourceModel(model);
    connect(view, &CornerTableView::cornerStateChanged, checks, &CheckBoxProxyModel::selectAll);
    if (shown)
        shown->setSourceModel(checks);
    // The view shows the extra proxy when one is given, else the check proxy itself.
    view->setModel(shown ? static_cast<QAbstractItemModel*>(shown) : checks);
    view->setColumnHidden(idColumn, true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // The header's default indicator is the first column (the id) descending: newest first.
    view->setSortingEnabled(true);
}

void AbstractClientWidget::qrcodeGenerate()
{
    if (!checks || !checks->hasChecked())
        return;
    const QList<QrSheetEntry> entries = qrEntries();
    QStringList tooLong = qrEntriesTooLong(entries);
    if (!tooLong.isEmpty()) {
        // Names long enough to overflow a code would overflow the message too.
        for (QString& name : tooLong)
            if (name.size() > 64)
                name = name.left(64) + QChar(0x2026);
        // Example: a name of 100 characters is listed as its first 64 characters and an ellipsis.
        MessageBox::warning(this, QStringLiteral("Генерация QR-кодов"),
                            QStringLiteral("Данные не помещаются в QR-код, эти записи пропущены:\n%1")
                                .arg(tooLong.join(QLatin1Char('\n'))));
        // The preview opens only when at least one checked entry still fits.
        if (tooLong.size() == entries.size())
            return;
    }
    // The dialog asks for pages through paintRequested, which onPreviewQrCode answers.
    QPrintPreviewDialog preview;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &AbstractClientWidget::onPreviewQrCode);
    preview.exec();
}

QList<qint64> AbstractClientWidget::checkedIds() const
{
    QList<qint64> ids;
    if (!checks)
        return ids;
    for (const QVariant& key : checks->checkedKeys())
        ids << key.toLongLong();
    // Sorting puts QR entries in ascending id order, whatever order the proxy keeps its keys in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<QrSheetEntry> AbstractClientWidget::qrEntries() const
{
    QList<QrSheetEntry> entries;
    for (qint64 id : checkedIds()) {
        std::optional<QrSheetEntry> entry = directory.qrEntry(id);
        // Ids the directory has no QR entry for are skipped; an entry without a name is labelled
        // with its number.
        if (!entry)
            continue;
        if (entry->name.isEmpty())
            entry->name = QStringLiteral("№%1").arg(id);
        entries << *entry;
    }
    return entries;
}

void AbstractClientWidget::printQrCodes(QPrinter* printer)
{
    printQrSheet(printer, qrEntries());
}

bool AbstractClientWidget::settlePendingEdits()
{
    if (!model || !model->isDirty())
        return true;
    // A row added but never typed into holds nothing to keep, and the database takes no
    // row without values.
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        // Only rows the model marks with the * header, its inserted unsaved rows, are examined.
        if (model->headerData(row, Qt::Vertical).toString() != QLatin1String("*"))
            continue;
        const QSqlRecord record = model->record(row);
        bool edited = false;
        // A field marked generated is one that was set; a row with none is reverted.
        for (int field = 0; field < record.count() && !edited; ++field)
            edited = record.isGenerated(field);
        if (!edited)
            model->revertRow(row);
    }
    // Reverting may leave nothing dirty, so submitAll runs only for edits that remain.
    if (!model->isDirty() || model->submitAll())
        return true;
    const QString reason = model->lastError().text();
    const auto answer = MessageBox::question(
        this, windowTitle(),
        QStringLiteral("Изменения в таблице не удалось записать: %1\nОтменить эти изменения и продолжить?")
            .arg(reason));
    // Refusing keeps the edits and stops the caller's action; accepting discards them.
    if (answer != QMessageBox::Yes)
        return false;
    model->revertAll();
    return true;
}

void AbstractClientWidget::removeChecked()
{
    if (!checks->hasChecked() || !settlePendingEdits())
        return;
    const QList<qint64> ids = checkedIds();
    if (MessageBox::question(this, windowTitle(), directory.removeQuestion.arg(ids.size())) != QMessageBox::Yes)
        return;
    // All or nothing: a delete or a commit that fails takes back the deletes before it.
    QSqlDatabase db = velmora::db::database();
    bool deleted = db.transaction();
    for (int i = 0; deleted && i < ids.size(); ++i)
        deleted = directory.deleteOne(ids.at(i)) == 0;
    if (deleted && db.commit()) {
        model->select();
        return;
    }
    VLOG_WARNING(QStringLiteral("%1: checked rows not deleted: %2").arg(directory.table, db.lastError().text()));
    // Also reached when the transaction did not start, in which case nothing was deleted.
    db.rollback();
    MessageBox::warning(this, directory.failureTitle, directory.failureText);
}

void AbstractClientWidget::removeEverything()
{
    if (!settlePendingEdits())
        return;
    if (MessageBox::question(this, windowTitle(), directory.removeAllQuestion) != QMessageBox::Yes)
        return;
    if (directory.deleteAll() != 0) {
        MessageBox::warning(this, directory.failureTitle, directory.failureText);
        return;
    }
    // No ticks are kept after everything is deleted, since their rows are gone.
    checks->selectAll(false);
    model->select();
}

void AbstractClientWidget::saveCsv()
{
    if (!settlePendingEdits())
        return;
    const QString path = FileDialog::getSaveFileName(this, QStringLiteral("Имя файла для выгрузки"), QString(),
                                                     QStringLiteral("CSV файлы (*.csv)"));
    if (path.isEmpty())
        return;
    // The model hands out its rows in pieces; the file takes all of them.
    while (model->canFetchMore())
        model->fetchMore();
    QStringList lines;
    const int idColumn = model->fieldIndex(QStringLiteral("id"));
    for (int row = 0; row < model->rowCount(); ++row) {
        // Rows without an id are skipped, and a null line from csvLine leaves that row out of the
        // file.
        const QVariant id = model->index(row, idColumn).data(Qt::EditRole);
        if (id.isNull())
            continue;
        const QString line = directory.csvLine(id.toLongLong());
        if (!line.isNull())
            lines << line;
    }
    QString error;
    // directoryCsvFile puts the header before the lines; a failed write only shows a warning.
    if (!writeWholeFile(path, directoryCsvFile(directory.csvHeader, lines), &error))
        MessageBox::warning(this, QStringLiteral("Сохранить в файл"),
                            QStringLiteral("Не удалось записать файл %1:\n%2").arg(path, error));
}

void AbstractClientWidget::loadCsv()
{
    if (!settlePendingEdits())
        return;
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Имя файла для загрузки"), QString(),
                                                     QStringLiteral("CSV файлы (*.csv);;Все файлы (*.*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that does not open is ignored without a message.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();

    // The whole file is read before the table changes: a file that does not read leaves the
    // directory as it was.
    QList<DirectoryRow> rows;
    bool complete = false;
    QString detail;
    try {
        // Both a false result from readCsv and an error from the csv library end in the format
        // message, with the library's text shown as detail.
        complete = directory.readCsv(path, data, &rows);
    } catch (const io::error::base& error) {
        detail = QString::fromUtf8(error.what());
        VLOG_WARNING(detail);
    }
    if (!complete) {
        MessageBox::Request box;
        box.icon = QMessageBox::Critical;
        box.parent = this;
        box.title = windowTitle();
        box.text = formatError;
        box.informativeText = detail;
        MessageBox::ask(box);
        return;
    }

    // The old rows go and the new ones come in one transaction.
    QSqlDatabase db = velmora::db::database();
    if (!db.transaction()) {
        MessageBox::warning(this, directory.failureTitle, directory.failureText);
        return;
    }
    // A failed delete is rolled back before any row is inserted.
    if (directory.deleteAll() != 0) {
        db.rollback();
        MessageBox::warning(this, directory.failureTitle, directory.failureText);
        return;
    }
    // Rows that fail to insert are only counted; the others are committed together with the
    // delete.
    const int errors = insertRows(db, directory.table, rows);
    if (!db.commit()) {
        VLOG_WARNING(db.lastError().text());
        db.rollback();
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка базы данных"));
        // Reselecting makes the view match the rolled-back table.
        model->select();
        return;
    }
    model->select();
    if (errors > 0)
        MessageBox::warning(
            this, windowTitle(),
            QStringLiteral("Строки с ошибками были игнорированы при импорте. (Ошибок: %1)").arg(errors));
}
