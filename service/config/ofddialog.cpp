/*
 * Edits the OFD operator table of the local database in place, and each field edit is written at
 * once. Leaving a dirty row triggers a check through currentRowChanged, which either lets the row
 * stand or reverts it. The checkingRow flag stops that check from running again while its question
 * box, or a revert, moves the cursor. The context menu is built from the model's present state. A
 * double-click emits the row's id and closes the dialog.
 */
#include "ofddialog.h"

#include "celleditors/innitemdelegate.h"
#include "celleditors/textitemdelegate.h"
#include "directoryimport.h"
#include "directoryview.h"
#include "portitemdelegate.h"
#include "widgets/messagebox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTableView>

namespace {

// Keeps the row check from running again while its question is on screen.
bool checkingRow = false;

} // namespace

OfdDialog::OfdDialog(QWidget* parent) : QDialog(parent)
{
    view = new QTableView(this);
    model = directoryview::createModel(this, QStringLiteral("ofd"));
    // The headers must follow the Column enum order, because the enum values index the columns
    // below.
    directoryview::setup(view, model,
                         {QStringLiteral("id"), QString::fromUtf8("Наименование"), QString::fromUtf8("ИНН"),
                          QString::fromUtf8("Сайт проверки чеков"), QString::fromUtf8("Адрес подключения"),
                          QString::fromUtf8("Порт")});
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(Name, QHeaderView::Stretch);
    header->setSectionResizeMode(Inn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Site, QHeaderView::Stretch);
    header->setSectionResizeMode(Url, QHeaderView::Stretch);
    header->setSectionResizeMode(Port, QHeaderView::ResizeToContents);
    // The 64-character limits of these delegates match the length checks in rowProblem.
    view->setItemDelegateForColumn(Name, new TextItemDelegate(64, false, this));
    view->setItemDelegateForColumn(Inn, new InnItemDelegate(false, this));
    view->setItemDelegateForColumn(Site, new TextItemDelegate(64, false, this));
    view->setItemDelegateForColumn(Url, new TextItemDelegate(64, false, this));
    view->setItemDelegateForColumn(Port, new PortItemDelegate(this));

    connect(view, &QTableView::customContextMenuRequested, this, &OfdDialog::onTableMenu);
    connect(view, &QTableView::doubleClicked, this, &OfdDialog::onSelectItem);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OfdDialog::onRowChanged);

    loadButton = directoryview::button("Загрузить", this);
    closeButton = directoryview::button("Закрыть", this);
    connect(loadButton, &QPushButton::clicked, this, &OfdDialog::onLoadTable);
    connect(closeButton, &QPushButton::clicked, this, &OfdDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(loadButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    directoryview::layOut(this, view, buttons);
    setWindowTitle(QString::fromUtf8("Справочник ОФД"));
}

QPair<QString, int> OfdDialog::rowProblem(const QSqlRecord& record)
{
    // Fields are trimmed, so a text of spaces only counts as not set.
    auto field = [&record](const char* name) { return record.value(QLatin1String(name)).toString().trimmed(); };
    const QString name = field("name");
    const QString inn = field("inn");
    const QString site = field("site");
    const QString url = field("url");
    // A null or non-numeric port converts to 0 and is reported as not set.
    const uint port = record.value(QStringLiteral("port")).toUInt();
    auto problem = [](const char* text, int column) { return qMakePair(QString::fromUtf8(text), column); };
    // Checks run in a fixed order and only the first problem is returned; for example, an empty
    // name together with an empty INN reports the name. INN is checked only for presence.
    if (name.isEmpty())
        return problem("Наименование не задано", Name);
    if (name.size() > 64)
        return problem("Наименование слишком длинное", Name);
    if (inn.isEmpty())
        return problem("ИНН не задан", Inn);
    if (site.isEmpty())
        return problem("Сайт проверки чеков не задан", Site);
    if (site.size() > 64)
        return problem("Наименование сайта проверки чеков слишком длинное", Site);
    if (url.isEmpty())
        return problem("Адрес подключения не задан", Url);
    if (url.size() > 64)
        return problem("Строка адреса подключения слишком длинная", Url);
    if (port == 0)
        return problem("Порт подключения не задан", Port);
    return qMakePair(QString(), -1);
}

QMenu* OfdDialog::createTableMenu()
{
    auto* menu = new QMenu(this);
    // Adding is offered only while nothing is unsaved, so at most one new row is pending at a
    // time.
    if (!model->isDirty())
        connect(menu->addAction(QString::fromUtf8("Добавить профиль ОФД")), &QAction::triggered, this,
                &OfdDialog::onAppendOfd);
    if (view->selectionModel()->hasSelection())
        connect(menu->addAction(QString::fromUtf8("Удалить профиль ОФД")), &QAction::triggered, this,
                &OfdDialog::onRemoveOfd);
    if (model->rowCount() > 0)
        connect(menu->addAction(QString::fromUtf8("Удалить все профили")), &QAction::triggered, this,
                &OfdDialog::onRemoveAll);
    // An empty menu is deleted and null is returned, so onTableMenu shows nothing.
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void OfdDialog::onTableMenu(QPoint point)
{
    if (QMenu* menu = createTableMenu()) {
        // exec blocks until the menu closes, so it can be deleted right after.
        menu->exec(view->viewport()->mapToGlobal(point));
        delete menu;
    }
}

void OfdDialog::onAppendOfd()
{
    const int row = model->rowCount();
    // The new row goes at the end; the cursor is put on its name cell and the editor opens at
    // once.
    if (!model->insertRow(row))
        return;
    const QModelIndex name = model->index(row, Name);
    view->setCurrentIndex(name);
    view->edit(name);
}

void OfdDialog::onLoadTable()
{
    model->fetchAll();
    directoryimport::importListFile(this, directoryimport::Kind::Ofd);
    // The table is re-read so rows written by the import appear.
    model->select();
}

void OfdDialog::onRemoveAll()
{
    // Manual submit collects every removal into one batch inside a transaction. The field-by-field
    // strategy is restored at the end on every path, including when the transaction fails to start
    // and nothing is removed.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Rows past the first fetched block are removed too.
    model->fetchAll();
    QSqlDatabase db = model->database();
    if (db.transaction()) {
        if (model->removeRows(0, model->rowCount()) && model->submitAll() && db.commit()) {
            model->select();
        } else {
            // On failure the database is rolled back, the pending removals are discarded, and the
            // table is re-read.
            db.rollback();
            model->revertAll();
            model->select();
        }
    }
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
}

void OfdDialog::onRemoveOfd()
{
    directoryview::removeCurrentRow(view, model);
}

void OfdDialog::onRowChanged(QModelIndex, QModelIndex prev)
{
    // Runs only when leaving a valid row with unsaved edits and no check is already running.
    if (checkingRow || !prev.isValid() || !model->isDirty(prev))
        return;
    checkingRow = true;
    const int row = prev.row();
    // checkRow returns false when the user chose to delete the row, so its edits are reverted; a
    // new unsaved row disappears that way.
    if (!checkRow(row))
        model->revertRow(row);
    checkingRow = false;
}

bool OfdDialog::checkRow(int row)
{
    const QPair<QString, int> problem = rowProblem(model->record(row));
    if (problem.first.isEmpty())
        return true;
    MessageBox::Request box;
    box.icon = QMessageBox::Critical;
    box.parent = this;
    box.title = windowTitle();
    // Choosing "Удалить строку" (custom 0, also the default) returns false. Choosing to keep
    // editing puts the cursor back on the problem column of the row.
    box.text = problem.first + QString::fromUtf8("\nУдалить некорретную строку или продолжить редактирование?");
    box.buttons = QMessageBox::NoButton;
    box.customButtons = {{QString::fromUtf8("Удалить строку"), QMessageBox::AcceptRole},
                         {QString::fromUtf8("Продолжить редактирование"), QMessageBox::RejectRole}};
    box.defaultCustom = 0;
    if (MessageBox::ask(box).custom == 0)
        return false;
    view->setCurrentIndex(model->index(row, problem.second));
    view->setFocus();
    return true;
}

void OfdDialog::onSelectItem(QModelIndex index)
{
    if (!index.isValid())
        return;
    // An unsaved new row has no id yet, so 0 is emitted for it.
    emit selectItem(directoryview::rowId(model, index.row()));
    accept();
}

void OfdDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape with unsaved edits reverts them instead of closing the dialog. The flag keeps
    // onRowChanged from checking a row the revert removes. Any other key, or Escape with nothing
    // unsaved, gets the normal dialog handling.
    if (event->key() == Qt::Key_Escape && model->isDirty()) {
        // The row goes without a question: the cursor leaving it is no edit to check.
        checkingRow = true;
        model->revert();
        checkingRow = false;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
