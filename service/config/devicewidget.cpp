/*
 * Implements the logic shared by all configuration pages. Each page builds its own model bundle
 * from its identity values, and load and store hand a parameter set to loadPage or storePage only
 * when refusal finds nothing against it. A refused set raises a single warning even when many
 * pages refuse it, through a function-static guard shared by every page. The addIssue helpers wrap
 * each issue with tabs and the page so that it can bring the page and field forward, and
 * setColumnEditors keeps ownership of a view's column delegates.
 */
#include "devicewidget.h"

#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "model/bomconfigfactory.h"
#include "model/deviceparams.h"
#include "widgets/messagebox.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QPointer>

namespace {

// Formats a version as major.minor.build and marks country 1 with " Kz"; for example 3, 1, 14, 1
// gives "3.1.14 Kz".
QString modelText(int major, int minor, int build, int country)
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build);
    if (country == 1)
        text += QStringLiteral(" Kz");
    return text;
}

} // namespace

DeviceWidget::DeviceWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
}

DeviceWidget::~DeviceWidget() = default;

void DeviceWidget::fillContext(ValidationContext&) {}

void DeviceWidget::repair(const ValidationContext&) {}

bool DeviceWidget::checkStorable(IssueWidget*)
{
    return true;
}

QString DeviceWidget::refusal(const DeviceParams* params) const
{
    if (!params)
        return QString();
    const DeviceVersion& v = params->version;
    const QString device = modelText(v.major, v.minor, v.build, v.country);
    if (!DeviceParams::hasKnownLayouts(v.minor))
        return QString::fromUtf8("Формат конфигурации ПО ККТ %1 не поддерживается").arg(device);
    // Only the minor version and the country-1-or-not split have to match; major and build may
    // differ, and a country 2 page accepts country 3 parameters since neither is 1.
    if (v.minor != config->minor || (v.country == 1) != (config->country == 1))
        return QString::fromUtf8("Конфигурация ПО ККТ %1 не соответствует модели страниц конфигурации (%2)")
            .arg(device, modelText(config->major, config->minor, config->build, config->country));
    return QString();
}

bool DeviceWidget::canRead(const DeviceParams* params) const
{
    return params && refusal(params).isEmpty();
}

bool DeviceWidget::accept(const DeviceParams* params)
{
    if (!params)
        return false;
    const QString why = refusal(params);
    if (why.isEmpty())
        return true;
    // Every page refuses the same parameter set; the user hears of it once.
    static QPointer<const DeviceParams> reported;
    if (reported != params) {
        reported = params;
        MessageBox::warning(this, QString::fromUtf8("Конфигурация ККТ"),
                            why + QString::fromUtf8(". Конфигурация не изменена."));
    }
    return false;
}

void DeviceWidget::store(DeviceParams* params)
{
    if (accept(params))
        storePage(params);
}

void DeviceWidget::load(DeviceParams* params)
{
    if (accept(params))
        loadPage(params);
}

void DeviceWidget::addIssue(IssueWidget* issues, QWidget* field, const QString& text, int level)
{
    // A null issue list turns both helpers into no-ops.
    if (issues)
        issues->addIssue(new DeviceIssueItem(tabs, this, field, text, level));
}

void DeviceWidget::addIssue(IssueWidget* issues, QAbstractItemView* view, int row, int column, const QString& text,
                            int level)
{
    if (issues)
        issues->addIssue(new DeviceIssueItem(tabs, this, view, row, column, text, level));
}

void DeviceWidget::addIssues(IssueWidget* issues, const PageIssues& found, QAbstractItemView* view,
                             const std::function<QWidget*(int target)>& target)
{
    for (const PageIssue& i : found) {
        // A negative target marks a cell issue; any other target goes through the callback, and
        // without a callback the issue is attached to no widget.
        if (i.target < 0)
            addIssue(issues, view, i.row, i.column, i.text, i.level);
        else
            addIssue(issues, target ? target(i.target) : nullptr, i.text, i.level);
    }
}

void DeviceWidget::setColumnEditors(QAbstractItemView* view, const QList<QPair<int, QAbstractItemDelegate*>>& editors)
{
    // The old editors are set aside so they are deleted only after the new ones are installed in
    // the view.
    const QList<QAbstractItemDelegate*> old = columnEditors;
    columnEditors.clear();
    for (const auto& e : editors) {
        // Parenting to the page makes it the owner, so editors that are never replaced are freed
        // with the page.
        e.second->setParent(this);
        view->setItemDelegateForColumn(e.first, e.second);
        columnEditors.append(e.second);
    }
    // The view refers to the new editors only by now.
    qDeleteAll(old);
}
