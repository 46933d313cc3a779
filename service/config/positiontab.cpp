/*
 * Shows the eight position names as an editable list. loadPage copies names 0 to 7 from the device
 * parameters into the list model. storePage writes each edited name back, trimmed. validate adds
 * no issues.
 */
#include "positiontab.h"

#include "celleditors/textitemdelegate.h"
#include "model/deviceparams.h"
#include "positionlistmodel.h"

#include <QGridLayout>
#include <QListView>
#include <QSpacerItem>

PositionTab::PositionTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    view = new QListView(this);
    model = new PositionListModel(this);
    view->setModel(model);
    // The delegate is parented to the view, so it is deleted together with the view.
    view->setItemDelegate(new TextItemDelegate(16, false, view));
    auto* layout = new QGridLayout(this);
    layout->addWidget(view, 0, 0);
    // The vertical spacer in row 1 and the horizontal one in column 1 take up the spare room, so
    // the list stays in the top-left corner instead of stretching across the page.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
}

void PositionTab::loadPage(DeviceParams* params)
{
    QStringList names;
    for (uint i = 0; i < 8; ++i)
        names.append(params->positions->name(i));
    model->setNames(names);
}

void PositionTab::storePage(DeviceParams* params)
{
    const QStringList& names = model->names();
    // Surrounding spaces are trimmed off before a name goes back into the parameters.
    for (int i = 0; i < names.size(); ++i)
        params->positions->setName(uint(i), names.at(i).trimmed());
}

void PositionTab::validate(IssueWidget*, const ValidationContext&) {}
