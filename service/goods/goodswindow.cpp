/*
 * Builds the goods window for one device: a toolbar whose actions all go through a commit gate,
 * and an editable table view over a GoodsTableModel with a proxy between them. The constructor
 * disables every action in deviceActions; show() loads the card and the firmware configuration,
 * picks the column editors, filters the model to the device and enables the actions only when the
 * card loads. The model writes each field as soon as it is edited, so a refused write leaves rows
 * pending. submitPendingChanges and dropRefusedEdits then warn the user, or let the user revert or
 * keep editing. Removing, deleting and sorting rerun the checks once the issue list exists.
 */
#include "goodswindow.h"

#include "celleditors/barcodeitemdelegate.h"
#include "celleditors/comboboxitemdelegate.h"
#include "celleditors/comboboxmapitemdelegate.h"
#include "celleditors/doubleitemdelegate.h"
#include "celleditors/intcodeitemdelegate.h"
#include "common/goodstablesettings.h"
#include "common/issuewidget.h"
#include "common/tableproxymodel.h"
#include "goodsicons.h"
#include "goodstablemodel.h"
#include "model/bomconfigfactory.h"
#include "model/itemsubjects.h"
#include "store/database.h"
#include "widgets/columnwidths.h"
#include "widgets/commitgate.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Re-keys a name map by unsigned code, the form the combo-box map delegates take. Each key goes
// through uint(), so an enum key 3 becomes code 3, while a negative signed key would wrap to a
// large code.
template <typename Key>
QMap<uint, QString> byCode(const QMap<Key, QString>& map)
{
    QMap<uint, QString> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(uint(it.key()), it.value());
    return out;
}

} // namespace

GoodsWindow::GoodsWindow(QWidget* parent) : QMainWindow(parent)
{
    initGoodsIcons();
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    repairAction = new QAction(QIcon(QStringLiteral(":/icons/repair")), text("Исправление"), this);

    auto* toolBar = new QToolBar(this);
    toolBar->setContextMenuPolicy(Qt::NoContextMenu);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->toggleViewAction()->setVisible(false);
    toolBar->setIconSize(QSize(40, 40));
    addToolBar(toolBar);
    // Every action reads, stores, sends or checks the table, so each takes what an open cell
    // editor holds first; so does closing the window.
    auto* gate = new CommitGate(this);
    // Each action is created by the gate, so an open cell editor commits before the slot runs. It
    // is also recorded in deviceActions so it stays off until a card loads. The action is returned
    // so a shortcut can be chained onto it.
    const auto add = [this, toolBar, gate](const char* icon, const char* caption, void (GoodsWindow::*slot)()) {
        QAction* action = gate->addAction(toolBar, QIcon(QString::fromLatin1(icon)), text(caption), this, slot);
        deviceActions.append(action);
        return action;
    };
    add(":/icons/add_goods_40", "Добавить товар", &GoodsWindow::onAppendGoods)
        ->setShortcut(QKeySequence(Qt::Key_Insert));
    add(":/icons/clear_goods_40", "Удалить товар", &GoodsWindow::onRemoveGoods)
        ->setShortcut(QKeySequence(Qt::Key_Delete));
    toolBar->addSeparator();
    add(":/icons/download", "Загрузка из ККТ", &GoodsWindow::onDeviceImport);
    add(":/icons/upload", "Выгрузка в ККТ", &GoodsWindow::onDeviceExport);
    toolBar->addSeparator();
    add(":/icons/save", "Сохранить в файл", &GoodsWindow::onFileSave);
    add(":/icons/open_folder", "Загрузить из файла", &GoodsWindow::onFileLoad);
    toolBar->addSeparator();
    add(":/icons/delete_table", "Удалить все", &GoodsWindow::onDeleteAll);
    toolBar->addSeparator();
    add(":/icons/validate", "Проверка", &GoodsWindow::onValidate);
    toolBar->addAction(repairAction);
    gate->route(repairAction, this, &GoodsWindow::onRepair);
    deviceActions.append(repairAction);
    // Until show() loads a card, no action can run.
    setDeviceActionsEnabled(false);

    view = new QTableView(central);

    // setTable must come before the header captions, because fieldIndex reads the table's record
    // to find each column.
    model = new GoodsTableModel(this, velmora::db::database());
    model->setTable(QStringLiteral("goods"));
    const std::pair<const char*, const char*> captions[] = {
        {"intcode", "Вн.код"},  {"barcode", "Штрихкод"}, {"name", "Наименование"},
        {"unit_id", "Ед.изм."}, {"price", "Цена"},       {"excise", "Акциз"},
        {"country", "Страна"},  {"dept_id", "Отдел"},    {"goods_tag", "Признак"},
    };
    for (const auto& caption : captions)
        model->setHeaderData(model->fieldIndex(QString::fromLatin1(caption.first)), Qt::Horizontal,
                             text(caption.second), Qt::EditRole);
    // Every edited field is written when its editor commits. A refused write stays pending in the
    // model, which is why submitPendingChanges and the row guard exist.
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    connect(model, &QSqlTableModel::primeInsert, this, &GoodsWindow::primeInsert);

    // The view shows the proxy, so view indexes are proxy indexes, while the model's own indexes
    // are the source's.
    auto* proxy = new TableProxyModel(false, this);
    proxy->setSourceModel(model);
    view->setModel(proxy);

    view->setSortingEnabled(true);
    view->setTabKeyNavigation(true);
    // dev_id is the same for every shown row: the filter selects it and primeInsert fills it in.
    view->hideColumn(model->fieldIndex(QStringLiteral("dev_id")));
    view->horizontalHeader()->setStretchLastSection(true);
    // The checks' findings point at rows by number, so a header click reruns them in the new
    // order.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &GoodsWindow::onSorting);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GoodsWindow::onRowChanged);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &GoodsWindow::onSelectionChanged);

    grid->addWidget(view, 0, 0);
    restoreColumnWidths(view, GoodsTableSettings::columnsWidth());

    setCentralWidget(central);
    resize(640, 480);
    setWindowTitle(text("Номенклатура"));
}

GoodsWindow::~GoodsWindow()
{
    // The widths restored in the constructor are saved when the window is destroyed.
    GoodsTableSettings::setColumnsWidth(saveColumnWidths(view));
}

void GoodsWindow::setDeviceActionsEnabled(bool enabled)
{
    // Without a loaded card there is no device to add goods to, check or talk to.
    for (QAction* action : qAsConst(deviceActions))
        action->setEnabled(enabled);
}

void GoodsWindow::show(qlonglong id, QStringList deptList, QString serial)
{
    show(id, deptList, serial, QString());
}

void GoodsWindow::show(qlonglong id, QStringList deptList, QString serial, QString ipaddr)
{
    QWidget::show();
    try {
        card = DeviceCard::load(id);
        const DeviceVersion& v = card->version;
        // The configuration follows the card's firmware version and the country taken from its
        // flags.
        config = BomConfigFactory::instance()->create(v.major, v.minor, v.build, countryFromFlags(v.flags), 0);
        repairAction->setVisible(config->uiConfig && config->uiConfig->canRepairGoods());
        ipAddress = ipaddr;
        departmentCount = deptList.size();
        setColumnEditors(deptList);
        view->hideColumn(model->fieldIndex(QStringLiteral("unit")));
        // The filter keeps the device's rows. Sorting by intcode and then selecting puts a
        // GoodsTableModel in step with its select.
        model->setFilter(QStringLiteral("dev_id=%1").arg(id));
        model->setSort(model->fieldIndex(QStringLiteral("intcode")), Qt::AscendingOrder);
        model->select();
    } catch (const DeviceException& e) {
        MessageBox::critical(this, text("Загрузка конфигурации ККТ"), e.message);
        card.reset();
    }
    setDeviceActionsEnabled(card != nullptr);
    setWindowTitle(serial.isEmpty() ? text("Номенклатура") : text("Номенклатура [ККТ %1]").arg(serial));
}

void GoodsWindow::setColumnEditors(const QStringList& deptList)
{
    // Sets the delegate for one column by name. An older delegate owned by this window, from an
    // earlier show(), is deleted later rather than at once, because the view still holds it until
    // the new one replaces it.
    const auto set = [this](const char* column, QAbstractItemDelegate* delegate) {
        const int c = model->fieldIndex(QString::fromLatin1(column));
        // A second show() replaces the editors of the first.
        if (QAbstractItemDelegate* old = view->itemDelegateForColumn(c); old && old->parent() == this)
            old->deleteLater();
        view->setItemDelegateForColumn(c, delegate);
    };
    set("dept_id", new ComboBoxItemDelegate(deptList, 1, true, this));
    set("price", new DoubleItemDelegate(0, 20000000, 2, this));
    set("excise", new DoubleItemDelegate(0, 20000000, 2, this));
    set("barcode", new BarcodeItemDelegate(14, true, this));
    set("goods_tag", new ComboBoxMapItemDelegate(byCode(itemSubjects(config->build)), this));
    set("intcode", new IntcodeItemDelegate(this));
    set("unit_id", new ComboBoxMapItemDelegate(byCode(measureUnits()), this));
}

bool GoodsWindow::submitPendingChanges(bool force)
{
    // With nothing pending the database is not touched.
    if (!model->isDirty())
        return true;
    // submitAll writes every pending row. On a refusal the model keeps the rows pending.
    if (model->submitAll())
        return true;
    if (!force)
        MessageBox::warning(this, windowTitle(), goods::dbErrorText(model->lastError()));
    return false;
}

void GoodsWindow::primeInsert(int, QSqlRecord& record)
{
    // With no card the device id is null. setGenerated makes the INSERT include both values.
    record.setValue(QStringLiteral("dev_id"), card ? card->id() : QVariant());
    record.setGenerated(QStringLiteral("dev_id"), true);
    // A new row starts as the table's default item subject, "ТОВАР", instead of an empty
    // one that the checks would call invalid.
    record.setValue(QStringLiteral("goods_tag"), 1);
    record.setGenerated(QStringLiteral("goods_tag"), true);
}

void GoodsWindow::onAppendGoods()
{
    // Pending edits are stored first, so a refused edit does not stay pending beside the new row.
    if (!card || !submitPendingChanges(false))
        return;
    // The new row goes after every stored row, not after the ones loaded so far.
    while (model->canFetchMore())
        model->fetchMore();
    if (!model->insertRows(model->rowCount(), 1))
        return;
    // The cursor goes to the new row's intcode cell, ready for typing.
    const QModelIndex index = view->model()->index(model->rowCount() - 1, model->fieldIndex(QStringLiteral("intcode")));
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    view->setCurrentIndex(index);
    view->setFocus();
}

void GoodsWindow::onRemoveGoods()
{
    // selectedIndexes gives one index per selected cell, so rows repeat. For example, cells in
    // rows 5, 5 and 2 give rows {2, 5} and next = 1.
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QList<int> rows;
    for (const QModelIndex& index : selected)
        if (!rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    const int next = std::max(rows.first() - 1, 0);
    // Rows are removed from the last to the first, so each removal leaves the numbers of the rows
    // still to remove unchanged.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        model->removeRows(*it, 1);
    if (!model->submitAll()) {
        MessageBox::warning(this, windowTitle(), text("Ошибка удаления из таблицы"));
        return;
    }
    // The model is selected again to show the stored rows. The row just above the first removed
    // one, or row 0, is then selected.
    model->select();
    view->selectRow(next);
    if (issues)
        onValidate();
}

void GoodsWindow::onDeleteAll()
{
    if (!card)
        return;
    const QString title = text("Удаление номенклатуры");
    if (MessageBox::question(this, title, text("Удалить ВСЕ записи номенклатуры для ККТ?")) != QMessageBox::Yes)
        return;
    // The rows are deleted in the database itself, not through the model; any non-zero result
    // counts as a failure.
    if (velmora::db::deleteGoodsByDevice(card->id()) != 0) {
        MessageBox::warning(this, title, text("Ошибка удаления номенклатуры"));
        return;
    }
    model->select();
    if (issues)
        onValidate();
}

void GoodsWindow::onSorting(int)
{
    if (issues)
        onValidate();
}

void GoodsWindow::closeEvent(QCloseEvent* event)
{
    // With force set no warning is shown; dropRefusedEdits asks instead.
    if (submitPendingChanges(true)) {
        event->accept();
        return;
    }
    if (dropRefusedEdits(text("Несохранённые изменения будут потеряны. Закрыть окно?")))
        event->accept();
    else
        event->ignore();
}

bool GoodsWindow::dropRefusedEdits(const QString& question)
{
    MessageBox::Request request;
    request.icon = QMessageBox::Warning;
    request.parent = this;
    request.title = windowTitle();
    request.text = goods::dbErrorText(model->lastError()) + QLatin1Char('\n') + question;
    request.buttons = QMessageBox::NoButton;
    // Button 0 drops the edits and button 1 keeps editing. As the default, button 1 is what Enter
    // chooses; any answer but button 0 keeps the edits.
    request.customButtons = {{text("Отменить изменения")}, {text("Продолжить редактирование")}};
    request.defaultCustom = 1;
    if (MessageBox::ask(request).custom != 0)
        return false;
    // The dropped rows leave the view without passing the row guard, which would ask about
    // them once more.
    const QSignalBlocker quiet(view->selectionModel());
    model->revertAll();
    return true;
}
