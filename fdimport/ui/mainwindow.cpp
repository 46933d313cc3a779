/*
 * Main window that lists the devices from the DeviceDatabase singleton through DeviceTableModel
 * and opens the dialogs that add, edit, remove and import. Each change goes to the database first,
 * and refresh then reloads the whole model from it. The database is opened on the first show only;
 * later calls to show just reload. Each import dialog is created on the stack for one run, and the
 * table is reloaded after it closes.
 */
#include "mainwindow.h"

#include "archive/programtitle.h"
#include "core/appidentity.h"
#include "devicetablemodel.h"
#include "editdevicedialog.h"
#include "import/replyfields.h"
#include "importdialog.h"
#include "importnotificationsdialog.h"
#include "newdevicedialog.h"
#include "registry/devicedatabase.h"
#include "widgets/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      table(new QTableView(this)),
      model(new DeviceTableModel(this)),
      addButton(new QPushButton(QStringLiteral("Добавить ККТ"), this)),
      removeButton(new QPushButton(QStringLiteral("Удалить ККТ"), this)),
      importButton(new QPushButton(QStringLiteral("Импорт документов ФН"), this)),
      notificationsButton(new QPushButton(QStringLiteral("Импорт уведомлений МТ"), this))
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(table, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {addButton, removeButton, importButton, notificationsButton})
        buttons->addWidget(button, 0);
    layout->addLayout(buttons);
    setCentralWidget(central);

    table->setModel(model);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets removeDevice act on several rows, while the imports need exactly one
    // selected row.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setStyleSheet(
        QStringLiteral("QTableView { font-family: tahoma; }\nQHeaderView::section { font-family: tahoma; }"));

    connect(addButton, &QPushButton::clicked, this, &MainWindow::addDevice);
    connect(removeButton, &QPushButton::clicked, this, &MainWindow::removeDevice);
    connect(importButton, &QPushButton::clicked, this, &MainWindow::importData);
    connect(notificationsButton, &QPushButton::clicked, this, &MainWindow::importNotifications);
    connect(table, &QTableView::doubleClicked, this, &MainWindow::editDevice);

    resize(600, 300);
    setWindowTitle(importProgramTitle());
}

MainWindow::~MainWindow() = default;

void MainWindow::show()
{
    QMainWindow::show();
    DeviceDatabase* db = DeviceDatabase::instance();
    // Guards against a second open when show is called again.
    if (!opened) {
        opened = true;
        if (!db->open(AppIdentity::dataDir(QCoreApplication::applicationName()))) {
            // An unreadable file has been copied aside, so later saves lose nothing of it.
            QString text = QStringLiteral("Список ККТ не загружен: %1").arg(db->errorString());
            if (!db->keptCopyPath().isEmpty())
                text += QStringLiteral("\nКопия файла: %1").arg(QDir::toNativeSeparators(db->keptCopyPath()));
            MessageBox::warning(this, windowTitle(), text);
        }
    }
    refresh();
    // Selecting the first row gives the import buttons a device without a click.
    if (!db->devices().isEmpty())
        table->selectRow(0);
    else
        MessageBox::information(this, QStringLiteral("Список ККТ"),
                                QStringLiteral("Список ККТ пуст. Добавьте ККТ для начала работы"));
}

void MainWindow::refresh()
{
    model->setDevices(DeviceDatabase::instance()->devices());
}

void MainWindow::message(const QString& text)
{
    MessageBox::information(this, windowTitle(), text);
}

// Reads the serial from the model's serial column, so it follows the table's row order and not the
// database's.
QByteArray MainWindow::serialAt(int row) const
{
    return model->data(model->index(row, DeviceTableModel::SerialColumn)).toByteArray();
}

void MainWindow::addDevice()
{
    QByteArray serial;
    QByteArray address;
    {
        NewDeviceDialog wizard(this);
        if (wizard.exec() != QDialog::Accepted)
            return;
        serial = wizard.serial;
        address = wizard.address;
    }
    DeviceDatabase* db = DeviceDatabase::instance();
    // The two indices decide the case. A new serial at a new address (-1, -1) is added. The same
    // device again gives s == a. A known serial at a new address offers an update, and a new
    // serial at a used address is refused.
    const int s = db->indexOfSerial(serial);
    const int a = db->indexOfAddress(address);
    const QString serialText = replyfields::latin1Text(serial);
    if (s == -1 && a == -1) {
        DeviceRecord record;
        record.serial = serial;
        record.ipAddress = address;
        // The table is reloaded even when the add fails, so it matches the database either way.
        const bool added = db->add(record);
        refresh();
        if (!added) {
            MessageBox::critical(this, windowTitle(), db->errorString());
            return;
        }
        message(QStringLiteral("Данные о ККТ зав.номер %1 добавлены в таблицу").arg(serialText));
    } else if (s == a) {
        message(QStringLiteral("ККТ зав.номер %1 уже добавлена в таблицу").arg(serialText));
    } else if (a == -1) {
        DeviceRecord record = db->devices().at(s);
        const QString question = QStringLiteral("Для ККТ зав.номер %1 уже определен IP адрес %2.\nОбновить IP адрес?")
                                     .arg(serialText, replyfields::latin1Text(record.ipAddress));
        if (MessageBox::question(this, windowTitle(), question) != QMessageBox::Yes)
            return;
        record.ipAddress = address;
        if (!db->update(record)) {
            MessageBox::critical(this, windowTitle(), db->errorString());
            return;
        }
        // The update is saved explicitly, and refresh runs before any error is shown.
        const bool saved = db->save();
        refresh();
        if (!saved)
            MessageBox::critical(this, windowTitle(), db->errorString());
    } else if (s == -1) {
        MessageBox::critical(
            this, windowTitle(),
            QStringLiteral("По IP адресу %1 записана ККТ с зав.номером %2\nДобавление невозможно")
                .arg(replyfields::latin1Text(address), replyfields::latin1Text(db->devices().at(a).serial)));
    }
    // A registered serial at an address registered for another device: nothing changes.
}

void MainWindow::editDevice(QModelIndex index)
{
    if (!index.isValid())
        return;
    const QByteArray serial = serialAt(index.row());
    // Skips rows whose serial is no longer registered, which setDevice requires.
    if (DeviceDatabase::instance()->indexOfSerial(serial) < 0)
        return;
    EditDeviceDialog dialog(this);
    dialog.setDevice(serial);
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void MainWindow::removeDevice()
{
    const QModelIndexList rows = table->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    DeviceDatabase* db = DeviceDatabase::instance();
    if (rows.size() == 1) {
        const QByteArray serial = serialAt(rows.first().row());
        if (MessageBox::question(
                this, windowTitle(),
                QStringLiteral("Удалить данные о ККТ зав.номер %1 ?").arg(replyfields::latin1Text(serial)))
            != QMessageBox::Yes)
            return;
        // For a single device, a failed removal ends here without saving.
        if (!db->remove(serial))
            return;
    } else {
        if (MessageBox::question(this, windowTitle(), QStringLiteral("Удалить данные о %1 ККТ ?").arg(rows.size()))
            != QMessageBox::Yes)
            return;
        // The serials are collected first. The results of the removals are not checked, and the
        // save below runs either way.
        QList<QByteArray> serials;
        for (const QModelIndex& row : rows)
            serials.append(serialAt(row.row()));
        for (const QByteArray& serial : serials)
            db->remove(serial);
    }
    const bool saved = db->save();
    refresh();
    if (!saved)
        MessageBox::critical(this, windowTitle(), db->errorString());
}

// With one device in the table, it is chosen whatever the selection. Otherwise exactly one
// selected row is needed: with three rows and two selected, the result is empty and the imports do
// nothing.
QByteArray MainWindow::chosenSerial() const
{
    if (model->rowCount() == 1)
        return serialAt(0);
    const QModelIndexList rows = table->selectionModel()->selectedRows(0);
    return rows.size() == 1 ? serialAt(rows.first().row()) : QByteArray();
}

void MainWindow::importData()
{
    const QByteArray serial = chosenSerial();
    if (serial.isEmpty() || DeviceDatabase::instance()->indexOfSerial(serial) < 0)
        return;
    {
        // The scope destroys the dialog and its procedure before refresh reloads the table.
        ImportDialog dialog(serial, this);
        dialog.exec();
    }
    refresh();
}

void MainWindow::importNotifications()
{
    const QByteArray serial = chosenSerial();
    if (serial.isEmpty() || DeviceDatabase::instance()->indexOfSerial(serial) < 0)
        return;
    {
        ImportNotificationsDialog dialog(serial, this);
        dialog.exec();
    }
    refresh();
}
