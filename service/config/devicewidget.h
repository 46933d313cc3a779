#pragma once

#include "model/bomconfig.h"
#include "pageissue.h"
#include "validationcontext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class DeviceParams;
class IssueWidget;
class QAbstractItemDelegate;
class QAbstractItemView;
class QTabWidget;

// The base of every configuration page. The configuration window handles its pages only
// through these operations: it builds them in tab order, loads them from a DeviceParams,
// stores them into one, lets each fill the shared ValidationContext and then validates or
// repairs them all with it.
//
// A page reads and writes only the blocks of its own area, through the model classes, and
// keeps no pointer to the DeviceParams. load and store are the same for every page: they
// refuse a parameter set whose blocks the page cannot read (see canRead) and otherwise hand
// over to loadPage and storePage, which each page implements.
class DeviceWidget : public QWidget
{
    Q_OBJECT

public:
    DeviceWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~DeviceWidget() override;

    // Writes the page's controls into its blocks of params. A parameter set the page cannot
    // read is left as it is and the problem is shown.
    void store(DeviceParams* params);
    // Fills the controls from params. A parameter set the page cannot read changes nothing
    // on the page and the problem is shown.
    void load(DeviceParams* params);
    // Adds one issue to the list for every missing or bad value; changes nothing.
    virtual void validate(IssueWidget* issues, const ValidationContext& ctx) = 0;
    // A page that knows a value other pages check writes it into ctx.
    virtual void fillContext(ValidationContext& ctx);
    // Fills obviously missing values of the page's controls.
    virtual void repair(const ValidationContext& ctx);
    // Adds a critical issue for every field whose text store() cannot take over (it writes
    // nothing from such a field, so the stored bytes would not be what the page shows);
    // true when there is none. The default page has no such field.
    virtual bool checkStorable(IssueWidget* issues);

    // True when params holds blocks of a firmware whose layouts are known and of the page's
    // own model (minor version and country choose the blocks): only then do the page's
    // controls mean the bytes the blocks read and write.
    bool canRead(const DeviceParams* params) const;
    // The text that tells why canRead refuses params; empty when it does not.
    QString refusal(const DeviceParams* params) const;

    // The tab widget the window placed the page in; the issues bring the page forward in it.
    QTabWidget* tabs = nullptr;
    // The page's model bundle, from its five identity values.
    std::unique_ptr<BomConfig> config;

protected:
    virtual void storePage(DeviceParams* params) = 0;
    virtual void loadPage(DeviceParams* params) = 0;

    // Adds an issue on one of the page's controls, or on a cell of one of its tables.
    void addIssue(IssueWidget* issues, QWidget* field, const QString& text, int level);
    void addIssue(IssueWidget* issues, QAbstractItemView* view, int row, int column, const QString& text, int level);
    // Adds the issues found by a page's checks: a cell issue goes to view, a control issue
    // to the widget that target names.
    void addIssues(IssueWidget* issues, const PageIssues& found, QAbstractItemView* view,
                   const std::function<QWidget*(int target)>& target);
    // Gives the columns of view the editors (column, editor; the page owns them) and drops
    // the editors an earlier call installed.
    void setColumnEditors(QAbstractItemView* view, const QList<QPair<int, QAbstractItemDelegate*>>& editors);

private:
    bool accept(const DeviceParams* params);

    QList<QAbstractItemDelegate*> columnEditors;
};
