/*
 * Edits the departments with a count spin, a default-department combo and a table whose model
 * holds the rows. loadPage fills the combo from the block's names and applies the count and the
 * default. It then hands the rows to the table and sets the cell editors, and storePage writes the
 * rows, count and default back. The count greys out the combo rows beyond it, and column widths
 * are restored on construction and saved on destruction. A context menu on a VAT or tax cell
 * copies that cell's value to every row.
 */
#include "depttab.h"

#include "celleditors/comboboxitemdelegate.h"
#include "celleditors/taxcodeitemdelegate.h"
#include "celleditors/textitemdelegate.h"
#include "common/depttablesettings.h"
#include "deptrules.h"
#include "depttablemodel.h"
#include "model/deviceparams.h"
#include "widgets/columnwidths.h"

#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

DeptTab::DeptTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    deptCountSpin = new QSpinBox(this);
    // The range 1 to 16 matches the 16 records the block holds.
    deptCountSpin->setRange(1, 16);
    deptCountSpin->setMaximumWidth(deptCountSpin->minimumSizeHint().width());
    connect(deptCountSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DeptTab::onDeptCountChanged);
    defaultDeptCombo = new QComboBox(this);
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("Количество отделов:"), deptCountSpin);
    form->addRow(QString::fromUtf8("Отдел по умолчанию:"), defaultDeptCombo);

    view = new QTableView(this);
    model = new DeptTableModel(major, minor, build, country, ffdVersion, this);
    view->setModel(model);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QTableView::customContextMenuRequested, this, &DeptTab::onContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(view);
    restoreColumnWidths(view, DeptTableSettings::columnsWidth());
}

DeptTab::~DeptTab()
{
    // The widths are saved from the destructor, so the widths left at closing are what the next
    // construction restores.
    DeptTableSettings::setColumnsWidth(saveColumnWidths(view));
}

void DeptTab::loadPage(DeviceParams* params)
{
    const QList<DeptItem> rows = deptrules::items(*params->departments);
    // The combo rows follow the block's department order, so index k is department k+1.
    defaultDeptCombo->clear();
    for (const DeptItem& d : rows)
        defaultDeptCombo->addItem(d.name);

    const DevConfig& c = *params->config;
    deptCountSpin->setValue(c.departmentCount);
    // valueChanged does not come when the count equals the shown one.
    onDeptCountChanged(deptCountSpin->value());
    // Default department 1 selects row 0; a stored 0 leaves no row selected, which validate then
    // reports.
    defaultDeptCombo->setCurrentIndex(int(c.defaultDepartment) - 1);
    defaultDeptCombo->setMaximumWidth(defaultDeptCombo->minimumSizeHint().width());

    const BomConfig& b = *config;
    model->setDepartments(b.major, b.minor, b.build, b.country, b.ffdVersion, rows);
    // The editors are set after setDepartments: the VAT editor chooses from the model's VAT names,
    // and the tax editor gets the registration's tax code.
    setColumnEditors(view,
                     {
                         {DeptTableModel::Name, new TextItemDelegate(12, false)},
                         {DeptTableModel::Vat, new ComboBoxItemDelegate(model->vatNames(), 1, false)},
                         {DeptTableModel::Tax, new TaxcodeItemDelegate(b.major, b.minor, b.build, b.country,
                                                                       b.ffdVersion, params->registration.taxcode)},
                     });
}

void DeptTab::storePage(DeviceParams* params)
{
    deptrules::storeItems(model->departments(), *params->departments);
    params->config->departmentCount = quint8(deptCountSpin->value());
    // The default is stored as index plus one, so no selection stores 0.
    params->config->defaultDepartment = quint8(defaultDeptCombo->currentIndex() + 1);
}

void DeptTab::onDeptCountChanged(int count)
{
    // Rows at or past the count are disabled but kept; for example, count 4 leaves rows 0 to 3
    // selectable.
    if (auto* items = qobject_cast<QStandardItemModel*>(defaultDeptCombo->model()))
        for (int row = 0; row < items->rowCount(); ++row)
            items->item(row)->setEnabled(row < count);
    // A default beyond the new count falls back to the first department; no selection (-1) is left
    // as it is.
    if (defaultDeptCombo->currentIndex() >= count)
        defaultDeptCombo->setCurrentIndex(0);
}

QMenu* DeptTab::createContextMenu(const QPoint& pos)
{
    // Returns null for a position off any cell or in a column without a menu, and the caller then
    // shows nothing.
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return nullptr;
    const QString text = index.data(Qt::DisplayRole).toString();
    // The edit role gives the stored code, and the display role gives the text shown in the menu
    // label.
    const int value = index.data(Qt::EditRole).toInt();
    if (index.column() == DeptTableModel::Vat) {
        auto* menu = new QMenu(this);
        QAction* action = menu->addAction(QString::fromUtf8("Установить НДС <%1> для всех отделов").arg(text));
        connect(action, &QAction::triggered, this, [this, value] { onSetGlobalVat(value); });
        return menu;
    }
    // No tax menu is offered for tax value 0, which taxFits would reject.
    if (index.column() == DeptTableModel::Tax && value != 0) {
        auto* menu = new QMenu(this);
        QAction* action = menu->addAction(QString::fromUtf8("Установить СНО <%1> для всех отделов").arg(text));
        connect(action, &QAction::triggered, this, [this, value] { onSetGlobalTax(value); });
        return menu;
    }
    return nullptr;
}

void DeptTab::onContextMenu(QPoint pos)
{
    if (QMenu* menu = createContextMenu(pos)) {
        menu->exec(view->viewport()->mapToGlobal(pos));
        // The menu has this tab as its parent, so it is deleted once exec returns rather than kept
        // until the tab is destroyed.
        delete menu;
    }
}

void DeptTab::setColumn(int column, int value)
{
    // Makes one edit-role write per row through the model.
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, column), value, Qt::EditRole);
}

void DeptTab::onSetGlobalVat(int vatId)
{
    setColumn(DeptTableModel::Vat, vatId);
}

void DeptTab::onSetGlobalTax(int taxId)
{
    setColumn(DeptTableModel::Tax, taxId);
}

void DeptTab::validate(IssueWidget* issues, const ValidationContext& ctx)
{
    // Control issues, of which the default-department issue is the only kind, go to the combo, and
    // cell issues go to the view.
    addIssues(issues, deptrules::issues(model->departments(), defaultDeptCombo->currentIndex(), ctx.taxSystems), view,
              [this](int) -> QWidget* { return defaultDeptCombo; });
}

void DeptTab::repair(const ValidationContext& ctx)
{
    // A missing default becomes the first department when any department exists.
    if (defaultDeptCombo->currentIndex() < 0 && defaultDeptCombo->count() > 0)
        defaultDeptCombo->setCurrentIndex(0);
    // Without registered systems the tax column is left as it is, matching issues(), which checks
    // nothing in that case.
    if (ctx.taxSystems == 0)
        return;
    const int fallback = deptrules::fallbackTax(ctx.taxSystems);
    // Each tax that does not fit becomes the fallback; for example, with registered systems 0x06
    // it becomes 2.
    for (int row = 0; row < model->rowCount(); ++row)
        if (!deptrules::taxFits(model->departments().at(row).tax, ctx.taxSystems))
            model->setData(model->index(row, DeptTableModel::Tax), fallback, Qt::EditRole);
}
