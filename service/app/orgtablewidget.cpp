#include "orgtablewidget.h"

#include "appicons.h"
#include "cardtable.h"
#include "common/tableproxymodel.h"
#include "orgrules.h"
#include "orgwindow.h"
#include "registerorgdialog.h"
#include "store/bomdevice.h"
#include "store/bomdevicetable.h"
#include "store/bomorganization.h"
#include "store/database.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolBar>

namespace {

// The serial numbers of an organisation's devices; false when they cannot all be read.
bool deviceSerials(qint64 orgId, QStringList& serials)
{
    BomOrganization organization(velmora::db::connectionName());
    organization.setId(orgId);
    organization.select();
    if (organization.state != PerObject::Synced)
        return false;
    BomDeviceTable devices(organization.connection);
    devices.owner = &organization;
    if (!devices.select())
        return false;
    for (const auto& item : devices.items)
        serials.append(static_cast<BomDevice*>(item.data())->serial().toString());
    return true;
}

} // namespace

OrgTableWidget::OrgTableWidget(QWidget* parent) : QWidget(parent)
{
    initAppIcons();
    sourceModel = new QSqlTableModel(this, velmora::db::database());
    sourceModel->setTable(QStringLiteral("org"));
    sourceModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    sourceModel->setHeaderData(sourceModel->fieldIndex(QStringLiteral("name")), Qt::Horizontal,
                               QStringLiteral("Наименование"));
    sourceModel->setHeaderData(sourceModel->fieldIndex(QStringLiteral("inn")), Qt::Horizontal, QStringLiteral("ИНН"));

    // Cards are edited in their own window only; a cell edited in place would sit in the
    // model unsaved.
    proxy = new TableProxyModel(true, this);
    proxy->setSourceModel(sourceModel);
    tableView = cardtable::makeView(this, proxy);
    tableView->hideColumn(sourceModel->fieldIndex(QStringLiteral("id")));
    tableView->hideColumn(sourceModel->fieldIndex(QStringLiteral("info")));
    connect(tableView, &QTableView::doubleClicked, this, &OrgTableWidget::editOrganization);
    connect(tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &OrgTableWidget::changeOrganization);

    QToolBar* toolBar = cardtable::placeWithBar(this, tableView);
    connect(
        toolBar->addAction(QIcon(QStringLiteral(":/icons/add_new")), QStringLiteral("Создать карточку организации")),
        &QAction::triggered, this, &OrgTableWidget::addOrganization);
    connect(
        toolBar->addAction(QIcon(QStringLiteral(":/icons/delete_old")), QStringLiteral("Удалить карточку организации")),
        &QAction::triggered, this, &OrgTableWidget::removeOrganization);
}

void OrgTableWidget::changeOrganization(QModelIndex current, QModelIndex)
{
    // No current row (the list was re-read): no organisation, rather than a made-up id 0.
    if (!current.isValid()) {
        emit itemChanged(-1);
        return;
    }
    const qint64 id = sourceModel->record(current.row()).value(QStringLiteral("id")).toLongLong();
    emit itemChanged(int(id));
}

void OrgTableWidget::addOrganization()
{
    RegisterOrgDialog dialog;
    const QWidget* main = window();
    dialog.move(main->pos()
                + QPoint(qRound(main->width() * 0.5 - dialog.width() * 0.5),
                         qRound(main->height() * 0.5 - dialog.height() * 0.5)));
    if (dialog.exec() == QDialog::Accepted)
        sourceModel->select();
}

void OrgTableWidget::editOrganization(QModelIndex index)
{
    const qint64 id = sourceModel->record(index.row()).value(QStringLiteral("id")).toLongLong();
    auto* orgWindow = new OrgWindow(this);
    orgWindow->setAttribute(Qt::WA_DeleteOnClose);
    orgWindow->setWindowModality(Qt::WindowModal);
    orgWindow->show(id);
    orgWindow->move(pos() + window()->pos() + QPoint(64, 96));
    // The list is re-read in the same order, so the edited card keeps its row number.
    const int row = index.row();
    // The list may be going itself (its window closes): its model is then gone already.
    const QPointer<QSqlTableModel> model(sourceModel);
    connect(orgWindow, &QObject::destroyed, this, [this, row, model]() {
        if (!model)
            return;
        sourceModel->select();
        // Through the view, so that it does not move to its first row when it gets the focus back.
        tableView->setCurrentIndex(proxy->index(row, 0));
    });
}

void OrgTableWidget::removeOrganization()
{
    const QModelIndexList rows = tableView->selectionModel()->selectedRows(0);
    if (rows.size() != 1)
        return;
    const int row = rows.first().row();
    const QSqlRecord record = sourceModel->record(row);
    const QString name = record.value(QStringLiteral("name")).toString();
    const QString inn = record.value(QStringLiteral("inn")).toString();

    // Deleting the card deletes its devices: one whose device list cannot be read is kept,
    // since the user would be asked without knowing what goes with it.
    QStringList serials;
    if (!deviceSerials(record.value(QStringLiteral("id")).toLongLong(), serials)) {
        MessageBox::critical(
            this, windowTitle(),
            QStringLiteral("Не удалось прочитать список ККТ организации <%1>. Карточка не удалена.").arg(name));
        return;
    }
    if (MessageBox::question(this, windowTitle(), organizationRemovalQuestion(name, inn, serials)) != QMessageBox::Yes)
        return;
    cardtable::removeRow(this, sourceModel, row,
                         QStringLiteral("Ошибка базы данных: карточка организации не удалена."));
}
