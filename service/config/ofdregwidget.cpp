/*
 * Shows the OFD registration-data group, whose rows depend on the config's country. buildRows
 * creates four edits each time. Country 0 puts all four in rows; any other country shows only the
 * name and hides the other three outside the form. setIdentity replaces the config, removes the
 * rows and edits, then builds them again.
 */
#include "ofdregwidget.h"

#include "model/bomconfigfactory.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

OfdRegWidget::OfdRegWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    group = new QGroupBox(QStringLiteral("Регистр. данные"), this);
    form = new QFormLayout(group);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 0, 0);
    buildRows();
}

void OfdRegWidget::setIdentity(int major, int minor, int build, int country, int ffdVersion)
{
    // The config is replaced first because buildRows reads its country.
    config = BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion);
    // Repaints are held off while the rows are torn down and rebuilt.
    group->setUpdatesEnabled(false);
    // The edits go below, those in rows and the hidden ones of a form without them alike.
    while (form->rowCount() > 0) {
        // takeRow does not delete widgets. Labels are deleted here, and the field items are
        // deleted as layout items only. The edits themselves are deleted in the loop below, since
        // the hidden ones belong to no row.
        const QFormLayout::TakeRowResult row = form->takeRow(0);
        if (row.labelItem) {
            delete row.labelItem->widget();
            delete row.labelItem;
        }
        delete row.fieldItem;
    }
    for (QLineEdit* edit : {innEdit, nameEdit, checkSiteEdit, taxSiteEdit})
        delete edit;
    buildRows();
    group->setUpdatesEnabled(true);
}

void OfdRegWidget::buildRows()
{
    auto edit = [this](int maxLength) {
        auto* e = new QLineEdit(group);
        e->setMaxLength(maxLength);
        return e;
    };
    // All four edit pointers are always set anew, whatever the country, so the deletion loop in
    // setIdentity always finds live edits.
    innEdit = edit(12);
    innEdit->setMaximumWidth(128);
    nameEdit = edit(256);
    checkSiteEdit = edit(256);
    taxSiteEdit = edit(256);
    if (config->country == 0) {
        form->addRow(QStringLiteral("ИНН ОФД:"), innEdit);
        form->addRow(QStringLiteral("Наименование ОФД:"), nameEdit);
        form->addRow(QStringLiteral("Сайт проверки чеков:"), checkSiteEdit);
        form->addRow(QStringLiteral("Сайт ФНС:"), taxSiteEdit);
    } else {
        innEdit->hide();
        checkSiteEdit->hide();
        taxSiteEdit->hide();
        form->addRow(QStringLiteral("Наименование ОФД:"), nameEdit);
    }
}
