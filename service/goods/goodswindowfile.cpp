// The goods window's file actions: the goods of the device saved to a CSV file, and replaced
// by the goods of one.
#include "core/logging.h"
#include "core/wholefile.h"
#include "goodscsv.h"
#include "goodstablemodel.h"
#include "goodswindow.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QFile>
#include <QLocale>
#include <QProgressDialog>
#include <QSqlTableModel>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString formatErrorText()
{
    return text("Ошибка при загрузке. Проверьте формат файла.");
}

// The format box, with what the reader or the decoding found as its details.
void showFormatError(QWidget* parent, const QString& detail)
{
    MessageBox::Request request;
    request.icon = QMessageBox::Critical;
    request.parent = parent;
    request.title = parent->windowTitle();
    request.text = formatErrorText();
    request.informativeText = detail;
    MessageBox::ask(request);
}

} // namespace

void GoodsWindow::onFileSave()
{
    // Pending edits are stored first, so the file holds what the table stores.
    if (!card || !submitPendingChanges(false))
        return;
    const QString path =
        FileDialog::getSaveFileName(this, text("Имя файла для выгрузки"), QString(), text("CSV файлы (*.csv)"));
    if (path.isEmpty())
        return;
    // Written whole or not at all: a file that cannot be completed keeps what it held.
    QString error;
    // The CSV follows the system locale; writeWholeFile reports its failure through error.
    if (!writeWholeFile(path, goods::goodsCsvText(goods::rowsOfModel(model), QLocale::system()), &error))
        MessageBox::critical(this, text("Сохранить в файл"), text("Не удалось записать файл %1:\n%2").arg(path, error));
}

void GoodsWindow::onFileLoad()
{
    if (!card)
        return;
    const QString path = FileDialog::getOpenFileName(this, text("Имя файла для загрузки"), QString(),
                                                     text("CSV файлы (*.csv);;Все файлы (*.*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox::critical(this, windowTitle(),
                             text("Не удалось открыть файл %1:\n%2").arg(path, file.errorString()));
        return;
    }
    // The whole file is decoded in one step, and a decoding error is shown as the format box's
    // details.
    const goods::CsvFileText data = goods::decodeGoodsCsv(file.readAll());
    file.close();
    if (!data.error.isEmpty()) {
        showFormatError(this, data.error);
        return;
    }

    const goods::CsvHeaderNames names = goods::findCsvColumns(
        data.header, {goods::CsvColumn::Name, goods::CsvColumn::Intcode, goods::CsvColumn::Barcode,
                      goods::CsvColumn::Price, goods::CsvColumn::Dept, goods::CsvColumn::Tag, goods::CsvColumn::Unit,
                      goods::CsvColumn::UnitId, goods::CsvColumn::Excise, goods::CsvColumn::Country});
    // A header without the required columns stops the load before anything is stored.
    if (!goods::hasRequiredColumns(names)) {
        MessageBox::critical(this, windowTitle(), formatErrorText());
        return;
    }

    // The load replaces every row: edits not yet stored are stored first, or dropped when
    // the user agrees.
    if (!submitPendingChanges(true)
        && !dropRefusedEdits(text("Несохранённые изменения будут потеряны. Загрузить файл?")))
        return;

    // The progress range runs from 1 to the file's line-feed count. The callback updates the bar
    // every 100th line and stops the load once Cancel is pressed.
    QProgressDialog progress(text("Загрузка номенклатуры из файла"), text("Прервать"), 1, data.lineFeeds, this);
    progress.setWindowModality(Qt::WindowModal);
    const goods::CsvLoadResult result =
        goods::loadGoodsCsv(card->id(), goods::windowCsvLayout(names), names, path, data.utf8, [&progress](int line) {
            if (line % 100 == 0)
                progress.setValue(line);
            return !progress.wasCanceled();
        });
    progress.close();
    // The model is selected whatever the outcome, so the table shows what is stored now.
    model->select();

    switch (result.status) {
    case goods::CsvLoadResult::FormatError:
        showFormatError(this, result.error);
        return;
    case goods::CsvLoadResult::DatabaseFailed:
        MessageBox::warning(this, windowTitle(), text("Ошибка БД"));
        return;
    case goods::CsvLoadResult::Done:
    // A cancelled load still reports the rows it refused, just as a finished one does.
    case goods::CsvLoadResult::Cancelled:
        break;
    }
    if (result.refused > 0)
        MessageBox::warning(this, windowTitle(),
                            text("Строки с ошибками были игнорированы при импорте. (Ошибок: %1)").arg(result.refused));
}
