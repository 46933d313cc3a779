/*
 * Builds the agents page over the agents table and gives the shared page flows their agent texts
 * and statements. Changes are held until they are submitted, and four columns are shown read-only.
 * The seven other detail columns are hidden, and the details delegate draws their texts inside the
 * address cell. Agents are added or edited only through AgentDialog, an accepted dialog reloads
 * the table, and the tool-bar slots forward to the base class flows.
 */
#include "agenttablewidget.h"

#include "agentdescriptiondelegate.h"
#include "agentdialog.h"
#include "celleditors/comboboxitemdelegate.h"
#include "readonlyproxymodel.h"
#include "store/bomagent.h"
#include "store/database.h"
#include "widgets/cornertableview.h"

#include <QHeaderView>
#include <QSqlRecord>
#include <QSqlTableModel>

AgentTableWidget::AgentTableWidget(QWidget* parent)
    : AbstractClientWidget(parent), readOnly(new ReadOnlyProxyModel(this))
{
    auto* agents = new QSqlTableModel(this, velmora::db::database());
    agents->setTable(QStringLiteral("agents"));
    agents->setEditStrategy(QSqlTableModel::OnManualSubmit);
    const auto column = [agents](const char* name) { return agents->fieldIndex(QLatin1String(name)); };
    agents->setHeaderData(column("agent_type"), Qt::Horizontal, QStringLiteral("Вид агента"));
    agents->setHeaderData(column("name_op"), Qt::Horizontal, QStringLiteral("Наименование оператора"));
    agents->setHeaderData(column("inn_op"), Qt::Horizontal, QStringLiteral("ИНН оператора"));
    agents->setHeaderData(column("address_op"), Qt::Horizontal, QStringLiteral("Реквизиты"));

    Directory directory;
    directory.table = QStringLiteral("agents");
    directory.removeQuestion = QStringLiteral("Удалить данные %1 агентов?");
    directory.removeAllQuestion = QStringLiteral("Удалить данные ВСЕХ агентов?");
    directory.failureTitle = QStringLiteral("Удаление агентов");
    directory.failureText = QStringLiteral("Ошибка удаления агентов");
    directory.deleteOne = velmora::db::deleteAgent;
    directory.deleteAll = velmora::db::deleteAgents;
    directory.csvHeader = agentsCsvHeader();
    // Each call loads a fresh record by id on the program's connection, so the CSV and QR texts
    // come from what is stored, not from the model's rows.
    directory.csvLine = [](qint64 id) {
        BomAgent agent(velmora::db::connectionName());
        return loadRecord(agent, id) ? agentCsvLine(agent) : QString();
    };
    directory.readCsv = readAgentsCsv;
    directory.qrEntry = [](qint64 id) -> std::optional<QrSheetEntry> {
        BomAgent agent(velmora::db::connectionName());
        if (!loadRecord(agent, id))
            return std::nullopt;
        return agentQrEntry(agent);
    };

    // These four columns go on the read-only list of the proxy, which is the model the view shows
    // above the checks.
    readOnly->readOnlyColumns = {column("agent_type"), column("name_op"), column("inn_op"), column("address_op")};
    setUpModel(agents, directory, readOnly);

    // Their contents still reach the screen through the details delegate on the address column.
    for (const char* hidden :
         {"phone_trop", "phone_prop", "phone_pa", "action_pa", "name_ship", "phone_ship", "inn_ship"})
        tableView()->setColumnHidden(column(hidden), true);
    // Rows take their height from the delegates' size hints, so a multi-line details cell gets a
    // row tall enough for it.
    tableView()->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // The lines follow the table's column order because the map is keyed by column index.
    const QMap<int, QString> labels{
        {column("address_op"), QStringLiteral("Адрес оператора")},
        {column("phone_trop"), QStringLiteral("Телефон оператора перевода")},
        {column("phone_prop"), QStringLiteral("Телефон оператора по приему платежей")},
        {column("phone_pa"), QStringLiteral("Телефон платежного агента")},
        {column("action_pa"), QStringLiteral("Операция платежного агента")},
        {column("name_ship"), QStringLiteral("Наименование поставщика")},
        {column("phone_ship"), QStringLiteral("Телефон поставщика")},
        {column("inn_ship"), QStringLiteral("ИНН поставщика")},
    };
    details = new AgentDescriptionDelegate(column("address_op"), labels, this);
    tableView()->setItemDelegateForColumn(column("address_op"), details);
    types = new ComboBoxItemDelegate(agentTypeNames(), 0, true, this);
    tableView()->setItemDelegateForColumn(column("agent_type"), types);
    connect(tableView(), &QAbstractItemView::doubleClicked, this, &AgentTableWidget::onEditAgent);
}

void AgentTableWidget::runDialog(AgentDialog& dialog)
{
    const QWidget* top = window();
    // Centres the dialog on the window. A window at (100, 100) sized 640×480 and a 640×300 dialog
    // give (100 + 320 − 320, 100 + 240 − 150) = (100, 190).
    dialog.move(top->pos() + QPoint(qRound(top->width() / 2.0), qRound(top->height() / 2.0))
                - QPoint(qRound(dialog.width() / 2.0), qRound(dialog.height() / 2.0)));
    // Only an accepted dialog reloads the model, so the saved agent shows up.
    if (dialog.exec() == QDialog::Accepted)
        tableModel()->select();
}

void AgentTableWidget::newClient()
{
    AgentDialog dialog;
    runDialog(dialog);
}

void AgentTableWidget::onEditAgent(const QModelIndex& index)
{
    // The id is read from the model at the clicked row of the view.
    const qint64 id = tableModel()->record(index.row()).value(QStringLiteral("id")).toLongLong();
    AgentDialog dialog;
    dialog.load(id);
    runDialog(dialog);
}

void AgentTableWidget::removeClients()
{
    removeChecked();
}

void AgentTableWidget::removeAll()
{
    removeEverything();
}

void AgentTableWidget::saveToFile()
{
    saveCsv();
}

void AgentTableWidget::loadFromFile()
{
    loadCsv();
}

void AgentTableWidget::onPreviewQrCode(QPrinter* printer)
{
    printQrCodes(printer);
}
