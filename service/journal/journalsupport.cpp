/*
 * Holds what both shift-journal windows share: registering the toolbar icon resources, the CSV
 * save flow that wraps a caller's writer in a file dialog and an error box, and the margin-free
 * group-box frame that the shift window's panels lay their rows into.
 */
#include "journalsupport.h"

#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>

void initJournalIcons()
{
    Q_INIT_RESOURCE(journal);
}

void exportShiftCsv(QWidget* parent, const std::function<bool(const QString& path, QString* error)>& write)
{
    const QString path = FileDialog::getSaveFileName(parent, QStringLiteral("Имя файла для выгрузки"), QString(),
                                                     QStringLiteral("CSV файлы (*.csv)"));
    // An empty path means the dialog was cancelled, so the writer is never called.
    if (path.isEmpty())
        return;
    QString error;
    if (!write(path, &error))
        MessageBox::critical(parent, QStringLiteral("Сохранить в файл"),
                             QStringLiteral("Не удалось записать файл %1:\n%2").arg(path, error));
}

QFormLayout* panelForm(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(panel);
    grid->addWidget(box, 0, 0);
    // The form's parent widget is the group box; the panels take it from the form and use it as
    // the parent of their labels.
    return new QFormLayout(box);
}
