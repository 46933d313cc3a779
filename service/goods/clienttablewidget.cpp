/*
 * Builds the clients page, whose rows are edited in place and written as each field is finished,
 * and checks client contacts before the QR sheet. The page gives the shared flows the client texts
 * and statements, with CSV lines and QR entries built from freshly loaded records. It also puts an
 * INN delegate on its column. qrcodeGenerate runs the contact check over the checked rows first
 * and starts the base flow only when every loaded one passes.
 */
#include "clienttablewidget.h"

#include "celleditors/innitemdelegate.h"
#include "common/sqlitetablemodel.h"
#include "store/bomclient.h"
#include "store/database.h"
#include "widgets/cornertableview.h"
#include "widgets/messagebox.h"

#include <QRegularExpression>
#include <QSqlTableModel>

bool isValidContact(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const int at = utf8.indexOf('@');
    if (at >= 0 && utf8.lastIndexOf('.') > at)
        return true;
    // The whole text must be one or more Unicode decimal digits: "79001234567" passes, while "+7
    // 900" and an empty text fail.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("\\d+")),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return digits.match(text).hasMatch();
}

ClientTableWidget::ClientTableWidget(QWidget* parent) : AbstractClientWidget(parent)
{
    // Edited in place and written as each edit is finished, also before every row is loaded.
    auto* clients = new SqliteTableModel(this, velmora::db::database());
    clients->setTable(QStringLiteral("clients"));
    clients->setEditStrategy(QSqlTableModel::OnFieldChange);
    const auto column = [clients](const char* name) { return clients->fieldIndex(QLatin1String(name)); };
    clients->setHeaderData(column("name"), Qt::Horizontal, QStringLiteral("Наименование"));
    clients->setHeaderData(column("inn"), Qt::Horizontal, QStringLiteral("ИНН"));
    clients->setHeaderData(column("contacts"), Qt::Horizontal, QStringLiteral("Телефон/email"));

    Directory directory;
    directory.table = QStringLiteral("clients");
    directory.removeQuestion = QStringLiteral("Удалить данные %1 контрагентов?");
    directory.removeAllQuestion = QStringLiteral("Удалить данные ВСЕХ контрагентов?");
    directory.failureTitle = QStringLiteral("Удаление контрагентов");
    directory.failureText = QStringLiteral("Ошибка удаления контрагентов");
    directory.deleteOne = velmora::db::deleteClient;
    directory.deleteAll = velmora::db::deleteClients;
    directory.csvHeader = clientsCsvHeader();
    directory.csvLine = [](qint64 id) {
        BomClient client(velmora::db::connectionName());
        return loadRecord(client, id) ? clientCsvLine(client) : QString();
    };
    directory.readCsv = readClientsCsv;
    directory.qrEntry = [](qint64 id) -> std::optional<QrSheetEntry> {
        BomClient client(velmora::db::connectionName());
        if (!loadRecord(client, id))
            return std::nullopt;
        return clientQrEntry(client);
    };
    // With no proxy, the view shows the checks directly.
    setUpModel(clients, directory);

    innDelegate = new InnItemDelegate(true, this);
    tableView()->setItemDelegateForColumn(column("inn"), innDelegate);
}

bool ClientTableWidget::validateContacts()
{
    for (qint64 id : checkedIds()) {
        BomClient client(velmora::db::connectionName());
        // Rows that no longer load are skipped rather than reported.
        if (!loadRecord(client, id))
            continue;
        if (!isValidContact(client.contacts().toString())) {
            MessageBox::critical(
                this, QStringLiteral("Проверка данных контрагента"),
                QStringLiteral("Контакты для контрагента %1 некорректны").arg(client.name().toString()));
            return false;
        }
    }
    return true;
}

void ClientTableWidget::newClient()
{
    QSqlTableModel* clients = tableModel();
    // Pending edits are written before a row is added, and no row is added if the database refuses
    // them; the new row goes at the end.
    if (clients->isDirty() && !clients->submitAll())
        return;
    clients->insertRow(clients->rowCount());
}

void ClientTableWidget::removeClients()
{
    removeChecked();
}

void ClientTableWidget::removeAll()
{
    removeEverything();
}

void ClientTableWidget::saveToFile()
{
    saveCsv();
}

void ClientTableWidget::loadFromFile()
{
    loadCsv();
}

void ClientTableWidget::qrcodeGenerate()
{
    if (validateContacts())
        AbstractClientWidget::qrcodeGenerate();
}

void ClientTableWidget::onPreviewQrCode(QPrinter* printer)
{
    printQrCodes(printer);
}
