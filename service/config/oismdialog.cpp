/*
 * Shows the OISM or OKP server table of the local database for editing in place and lets the user
 * pick a row. The constructor picks the table by type, sets the column delegates and wires the
 * context menu, double-click and buttons. A double-click emits the row's id and closes the dialog;
 * only type 0 can reload its table from a list file.
 */
#include "oismdialog.h"

#include "celleditors/textitemdelegate.h"
#include "directoryimport.h"
#include "directoryview.h"
#include "portitemdelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

// Any type other than 1 is treated as 0, so the table name, title and load button always agree.
OismDialog::OismDialog(int type, QWidget* parent) : QDialog(parent), type(type == 1 ? 1 : 0)
{
    view = new QTableView(this);
    model = directoryview::createModel(this, this->type == 0 ? QStringLiteral("oism") : QStringLiteral("okp"));
    directoryview::setup(view, model,
                         {QStringLiteral("id"), QString::fromUtf8("Наименование"),
                          QString::fromUtf8("Адрес подключения"), QString::fromUtf8("Порт")});
    QHeaderView* header = view->horizontalHeader();
    // Name and address share the spare width and the port column fits its values; the name
    // delegate limits names to 64 characters.
    header->setSectionResizeMode(Name, QHeaderView::Stretch);
    header->setSectionResizeMode(Url, QHeaderView::Stretch);
    header->setSectionResizeMode(Port, QHeaderView::ResizeToContents);
    view->setItemDelegateForColumn(Name, new TextItemDelegate(64, false, this));
    view->setItemDelegateForColumn(Port, new PortItemDelegate(this));

    connect(view, &QTableView::customContextMenuRequested, this, &OismDialog::onTableMenu);
    connect(view, &QTableView::doubleClicked, this, &OismDialog::onSelectItem);

    auto* buttons = new QHBoxLayout;
    if (this->type == 0) {
        loadButton = directoryview::button("Загрузить", this);
        connect(loadButton, &QPushButton::clicked, this, &OismDialog::onLoadTable);
        buttons->addWidget(loadButton);
    }
    buttons->addStretch();
    closeButton = directoryview::button("Закрыть", this);
    connect(closeButton, &QPushButton::clicked, this, &OismDialog::accept);
    buttons->addWidget(closeButton);
    directoryview::layOut(this, view, buttons);
    setWindowTitle(QString::fromUtf8(this->type == 0 ? "Справочник ОИСМ" : "Справочник ОКП"));
}

QMenu* OismDialog::createTableMenu()
{
    auto* menu = new QMenu(this);
    // Adding is offered only while the model has no unsaved change, and removing only with a
    // selection; with neither, the menu is deleted and null is returned.
    if (!model->isDirty())
        connect(menu->addAction(QString::fromUtf8("Добавить профиль")), &QAction::triggered, this,
                &OismDialog::onAppendItem);
    if (view->selectionModel()->hasSelection())
        connect(menu->addAction(QString::fromUtf8("Удалить профиль")), &QAction::triggered, this,
                &OismDialog::onRemoveItem);
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void OismDialog::onTableMenu(QPoint point)
{
    if (QMenu* menu = createTableMenu()) {
        menu->exec(view->viewport()->mapToGlobal(point));
        // exec blocks until the menu closes, so the menu is deleted here rather than kept until
        // its parent goes.
        delete menu;
    }
}

void OismDialog::onAppendItem()
{
    model->insertRow(model->rowCount());
}

void OismDialog::onLoadTable()
{
    // The OKP servers have no list file.
    if (type != 0)
        return;
    // Every row is fetched before the import and the model selects again afterwards, so the view
    // shows what the import wrote.
    model->fetchAll();
    directoryimport::importListFile(this, directoryimport::Kind::Oism);
    model->select();
}

void OismDialog::onRemoveItem()
{
    directoryview::removeCurrentRow(view, model);
}

void OismDialog::onSelectItem(QModelIndex index)
{
    if (!index.isValid())
        return;
    // selectItem is emitted before accept, so the opener's receiver handles it while the dialog is
    // still open.
    emit selectItem(directoryview::rowId(model, index.row()));
    accept();
}
