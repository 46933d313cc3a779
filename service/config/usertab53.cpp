/*
 * Shows the listed device users in a table and the default cashier in a combo box. loadPage fills
 * the combo with the names in listed order, so a combo index equals a table row. It then gives the
 * rows and the eight position names to the model and installs the column editors. storePage writes
 * the rows back through userrules and turns the combo index into the stored number. validate and
 * repair hand over to userrules. Column widths are restored from UserTableSettings at construction
 * and saved back on destruction.
 */
#include "usertab53.h"

#include "celleditors/barcodeitemdelegate.h"
#include "celleditors/checkboxitemdelegate.h"
#include "celleditors/comboboxitemdelegate.h"
#include "celleditors/innitemdelegate.h"
#include "celleditors/textitemdelegate.h"
#include "common/usertablesettings.h"
#include "model/deviceparams.h"
#include "passworditemdelegate.h"
#include "userrules.h"
#include "usertablemodel53.h"
#include "widgets/columnwidths.h"

#include <QComboBox>
#include <QFormLayout>
#include <QTableView>
#include <QVBoxLayout>

UserTab53::UserTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    defaultCashierCombo = new QComboBox(this);
    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("Кассир по умолчанию:"), defaultCashierCombo);
    view = new QTableView(this);
    model = new UserTableModel53(this);
    view->setModel(model);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(view);
    restoreColumnWidths(view, UserTableSettings::columnsWidth());
}

UserTab53::~UserTab53()
{
    // The widths are saved here, so the next users tab opens with the widths this one ended with.
    UserTableSettings::setColumnsWidth(saveColumnWidths(view));
}

void UserTab53::loadPage(DeviceParams* params)
{
    const DevUsers& users = *params->users;
    const QList<UserItem> rows = userrules::listedItems(users);
    // The combo is cleared first, so loading again does not duplicate its items.
    defaultCashierCombo->clear();
    for (const UserItem& u : rows)
        defaultCashierCombo->addItem(u.name);
    // A stored number of 0, or one beyond the list, gives -1 and leaves the combo with no
    // selection.
    defaultCashierCombo->setCurrentIndex(userrules::defaultCashierRow(params->config->defaultCashier, rows.size()));
    defaultCashierCombo->setMaximumWidth(defaultCashierCombo->minimumSizeHint().width());

    QStringList positions;
    for (uint i = 0; i < 8; ++i)
        positions.append(params->positions->name(i));
    model->setUsers(rows, positions);
    // This must come after setUsers, because the position editor takes model->positionNames(),
    // which setUsers has just replaced.
    setColumnEditors(view, {
                               {UserTableModel53::Name, new TextItemDelegate(14, false)},
                               {UserTableModel53::Code, new BarcodeItemDelegate(13, true)},
                               {UserTableModel53::Inn, new InnItemDelegate(true)},
                               {UserTableModel53::Password, new PasswordItemDelegate(6)},
                               {UserTableModel53::Position, new ComboBoxItemDelegate(model->positionNames(), 1, false)},
                               {UserTableModel53::Active, new CheckBoxItemDelegate},
                           });
}

void UserTab53::storePage(DeviceParams* params)
{
    userrules::storeItems(model->users(), *params->users);
    params->config->defaultCashier = userrules::defaultCashierNumber(defaultCashierCombo->currentIndex());
}

void UserTab53::validate(IssueWidget* issues, const ValidationContext&)
{
    addIssues(issues, userrules::issues(*model, defaultCashierCombo->currentIndex(), *config), view,
              [this](int target) -> QWidget* {
                  // Issues aimed at the default cashier point to the combo; every other issue
                  // points to the table.
                  return target == userrules::DefaultCashierCombo ? static_cast<QWidget*>(defaultCashierCombo) : view;
              });
}

void UserTab53::repair(const ValidationContext&)
{
    // Picks the first user when none is selected and at least one exists, before userrules repairs
    // codes and INNs.
    if (defaultCashierCombo->currentIndex() < 0 && defaultCashierCombo->count() > 0)
        defaultCashierCombo->setCurrentIndex(0);
    userrules::repair(*model, *config);
}
