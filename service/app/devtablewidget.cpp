/*
 * Lists device cards from the device table through a relational SQL model filtered to one
 * organisation's id, shown through a proxy in a view with a toolbar. New cards go through the
 * registration dialog and deletions through the shared row-removal helper. A copy writes a new
 * device row and its profile directly, inside one database transaction. A double-click opens a
 * device window for that row. The window is kept in a list so that a device opened from this table
 * gets one window. When that window is destroyed its entry is dropped and the model reloads.
 */
#include "devtablewidget.h"

#include "appicons.h"
#include "cardtable.h"
#include "common/tableproxymodel.h"
#include "devicecard/devicecard.h"
#include "devwindow.h"
#include "model/registrationdata.h"
#include "registerdevicedialog.h"
#include "store/bomdevice.h"
#include "store/bomdevicebyserial.h"
#include "store/bomprofile.h"
#include "store/database.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QToolBar>

namespace {

const char* const DatabaseError = "Ошибка базы данных";

// The filter of one organisation's devices; -1 (none selected) matches no row.
QString orgFilter(int orgId)
{
    return QStringLiteral("org_id=%1").arg(orgId);
}

} // namespace

DevTableWidget::DevTableWidget(QWidget* parent) : QWidget(parent)
{
    initAppIcons();
    // With manual submit, edits in the view reach the database only when the model is submitted.
    sourceModel = new QSqlRelationalTableModel(this, velmora::db::database());
    sourceModel->setTable(QStringLiteral("device"));
    sourceModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    const struct {
        const char* column;
        const char* header;
    } headers[] = {{"serial", "Заводской номер"},
                   {"ipaddr", "IP адрес"},
                   {"version", "Версия ПО"},
                   {"org_id", "Организация"},
                   {"comment", "Комментарий"}};
    for (const auto& h : headers)
        sourceModel->setHeaderData(sourceModel->fieldIndex(QLatin1String(h.column)), Qt::Horizontal,
                                   QString::fromUtf8(h.header), Qt::EditRole);
    orgColumn = sourceModel->fieldIndex(QStringLiteral("org_id"));
    // The relation makes the model show the organisation's name from org.name in place of the
    // org_id number.
    sourceModel->setRelation(orgColumn,
                             QSqlRelation(QStringLiteral("org"), QStringLiteral("id"), QStringLiteral("name")));
    // orgId is still -1 here, so the table starts empty until changeOrganization or showAllDevices
    // sets another filter.
    sourceModel->setFilter(orgFilter(orgId));

    proxy = new TableProxyModel(true, this);
    proxy->setSourceModel(sourceModel);
    tableView = cardtable::makeView(this, proxy);
    for (const char* column : {"id", "info", "org_id", "name"}) {
        const int index = sourceModel->fieldIndex(QLatin1String(column));
        // fieldIndex gives -1 for a name the table lacks, and such names are skipped rather than
        // passed to hideColumn.
        if (index >= 0)
            tableView->hideColumn(index);
    }
    // The organisation column is hidden by the index taken before the relation was set;
    // showAllDevices shows it only in the all-devices mode.
    tableView->hideColumn(orgColumn);
    tableView->setMinimumWidth(320);
    connect(tableView, &QTableView::doubleClicked, this, &DevTableWidget::editDevice);

    QToolBar* toolBar = cardtable::placeWithBar(this, tableView);
    connect(toolBar->addAction(QIcon(QStringLiteral(":/icons/add_new")), QStringLiteral("Создать карточку ККТ")),
            &QAction::triggered, this, &DevTableWidget::addDevice);
    connect(toolBar->addAction(QIcon(QStringLiteral(":/icons/delete_old")), QStringLiteral("Удалить карточку ККТ")),
            &QAction::triggered, this, &DevTableWidget::removeDevice);
    connect(toolBar->addAction(QIcon(QStringLiteral(":/icons/copy_40")), QStringLiteral("Копировать карточку ККТ")),
            &QAction::triggered, this, &DevTableWidget::cloneDevice);
}

void DevTableWidget::changeOrganization(int id)
{
    orgId = id;
    sourceModel->setFilter(orgFilter(orgId));
}

void DevTableWidget::showAllDevices(bool all)
{
    // An empty filter marks the all-devices mode, so asking for the mode already in force returns
    // here. Both all true with an empty filter and all false with an organisation filter return.
    if (sourceModel->filter().isEmpty() == all)
        return;
    tableView->setColumnHidden(orgColumn, !all);
    // Leaving the all-devices mode restores the filter of the organisation selected last, which
    // may be -1 and so show no rows.
    sourceModel->setFilter(all ? QString() : orgFilter(orgId));
}

bool DevTableWidget::selectedValue(const QString& column, QVariant& value) const
{
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return false;
    // Reads the source model's record at the view row's number; column is a field name of the
    // device table.
    value = sourceModel->record(rows.first().row()).value(column);
    return true;
}

void DevTableWidget::addDevice()
{
    // A new card needs an organisation; -1 is the initial none-selected id.
    if (orgId == -1) {
        MessageBox::warning(this, windowTitle(), QStringLiteral("Выберите организацию для создания карточки ККТ"));
        return;
    }
    RegisterDeviceDialog dialog(this);
    dialog.setOrganization(orgId);
    const QWidget* top = window();
    // Centres the dialog over the top-level window. For a 1000×800 window at (100, 50) and a
    // 400×300 dialog this gives (100+500-200, 50+400-150) = (400, 300).
    dialog.move(top->x() + qRound(top->width() * 0.5) - qRound(dialog.width() * 0.5),
                top->y() + qRound(top->height() * 0.5) - qRound(dialog.height() * 0.5));
    // Reloads the rows only when the dialog was accepted, so the card it created appears.
    if (dialog.exec() == QDialog::Accepted)
        sourceModel->select();
}

void DevTableWidget::editDevice(QModelIndex index)
{
    const qint64 id = sourceModel->record(index.row()).value(QStringLiteral("id")).toLongLong();
    // A device already open in a window is raised and focused instead of getting a second window.
    for (DevWindow* open : qAsConst(devWindows)) {
        if (open->deviceId() == id) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // The window is deleted on close. The destroyed handler then drops it from devWindows and
    // reloads the table, so address or comment edits made in it show here.
    auto* devWindow = new DevWindow(parentWidget());
    devWindow->setAttribute(Qt::WA_DeleteOnClose);
    devWindow->move(x() + window()->x() + 64, y() + window()->y() + 96);
    devWindows.append(devWindow);
    connect(devWindow, &QObject::destroyed, this, [this, devWindow]() {
        devWindows.removeAll(devWindow);
        sourceModel->select();
    });
    // DevWindow::show closes the window when the card cannot be loaded, and the destroyed handler
    // above then removes it.
    devWindow->show(id);
}

void DevTableWidget::removeDevice()
{
    QVariant serial;
    if (!selectedValue(QStringLiteral("serial"), serial))
        return;
    // selectedValue succeeded, so exactly one row is selected and first() exists.
    const int row = tableView->selectionModel()->selectedRows().first().row();
    if (MessageBox::question(this, windowTitle(),
                             QStringLiteral("Удалить карточку ККТ зав.номер %1").arg(serial.toString()))
        != QMessageBox::Yes)
        return;
    cardtable::removeRow(this, sourceModel, row, QStringLiteral("Ошибка базы данных: карточка ККТ не удалена."));
}

QString DevTableWidget::inputSerial()
{
    // Asks again after a blank or whitespace-only answer. Only Cancel ends the loop with an empty
    // result, which callers take as no serial.
    for (;;) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, QStringLiteral("Заводской номер ККТ"),
                                  QStringLiteral("Введите заводской номер ККТ:"), QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return QString();
        if (!text.trimmed().isEmpty())
            return text.trimmed();
        MessageBox::critical(this, windowTitle(), QStringLiteral("Необходимо задать заводской номер ККТ"));
    }
}

void DevTableWidget::cloneDevice()
{
    QVariant sourceId;
    if (!selectedValue(QStringLiteral("id"), sourceId))
        return;
    const QString serial = inputSerial();
    if (serial.isEmpty())
        return;

    BomDeviceBySerial existing(velmora::db::connectionName());
    existing.setSerial(serial);
    existing.select();
    // A row found for the serial, with state Synced after select, means the number is taken, and
    // the copy is refused before anything is written.
    if (existing.state == PerObject::Synced) {
        MessageBox::critical(this, windowTitle(),
                             QStringLiteral("Заводской номер ККТ %1 уже используется").arg(serial));
        return;
    }

    std::unique_ptr<DeviceCard> card;
    std::unique_ptr<DeviceParams> params;
    // A failed load leaves both card and params null, so the single check below covers the
    // exception and a card that yields no parameters.
    try {
        card = DeviceCard::load(sourceId.toLongLong());
        params = card->params();
    } catch (const DeviceException&) {
    }
    if (!params) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка чтения профиля"));
        return;
    }
    // The copy takes the new serial with empty registration data, so it does not carry the source
    // card's registration.
    params->setRegistration(serial, RegistrationData());
    QByteArray image;
    params->save(image);

    // The copy is stored whole or not at all: the device row, its key from the sequence and
    // its profile in one transaction.
    QSqlDatabase db = velmora::db::database();
    if (!db.transaction()) {
        MessageBox::critical(this, windowTitle(), QString::fromUtf8(DatabaseError));
        return;
    }
    BomDevice device(velmora::db::connectionName());
    device.setSerial(serial);
    device.setVersion(card->versionText);
    device.setOrgId(card->orgId());
    device.setModified(true);
    device.save();
    bool stored = device.state == PerObject::Synced;
    if (stored) {
        BomProfile profile(device.connection);
        profile.setDevId(device.id());
        profile.setConfig(image);
        profile.setModified(true);
        profile.save();
        stored = profile.state == PerObject::Synced;
    }
    // A failed device save skips the profile. Either failure, or a failed commit, rolls back, so
    // no device row stays without its profile.
    if (!stored || !db.commit()) {
        db.rollback();
        MessageBox::critical(this, windowTitle(), QString::fromUtf8(DatabaseError));
    }
}
