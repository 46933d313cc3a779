/*
 * Helpers for the configuration page tests. deviceImage and resaved produce the before and after
 * images of a device's parameter area, and differences, inside and onlyWithin check that changes
 * stay within given byte ranges. deviceImage fills every byte the model does not write with
 * foreign values, so a stray write shows as a difference. PageSet creates one device model's pages
 * into a tab widget it owns, together with an issue list. Its validate and repair fill a single
 * ValidationContext from every page before any page uses it.
 */
#include "configtest.h"

#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "config/configpages.h"

#include <QListWidget>
#include <QTabWidget>

namespace configtest {

QByteArray deviceImage(const DeviceVersion& v, const std::function<void(DeviceParams&)>& edit)
{
    DeviceParams p(v);
    if (edit)
        edit(p);
    QByteArray image;
    p.save(image);
    // Bytes no block writes: those that come out differently over two backgrounds.
    DeviceParams probe(v);
    // Two buffers prefilled with different bytes. A byte that save writes comes out the same in
    // both, while a byte it skips keeps 0xEE in a and 0x11 in b.
    QByteArray a(image.size(), char(0xEE)), b(image.size(), char(0x11));
    probe.save(a);
    probe.save(b);
    for (int i = 0; i < image.size(); ++i)
        if (a.at(i) != b.at(i))
            image[i] = char(0xA0 + i % 7);
    // 64 bytes past the end of the model's image, so that a write beyond the image shows too.
    image.append(QByteArray(64, char(0x77)));
    return image;
}

QByteArray resaved(const DeviceVersion& v, const QByteArray& image)
{
    DeviceParams p(v);
    p.load(image, OrganisationTexts());
    // Saving over a copy of the input keeps the bytes the model does not write as they were in the
    // input.
    QByteArray out = image;
    p.save(out);
    return out;
}

QList<int> differences(const QByteArray& a, const QByteArray& b)
{
    QList<int> out;
    // Past the end of the shorter array, every offset counts as a difference, so a change in
    // length shows.
    for (int i = 0; i < qMax(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a.at(i) != b.at(i))
            out.append(i);
    return out;
}

bool inside(int offset, const Ranges& ranges)
{
    for (const auto& r : ranges)
        if (offset >= r.first && offset < r.second)
            return true;
    return false;
}

bool onlyWithin(const QByteArray& before, const QByteArray& after, const Ranges& ranges)
{
    for (int i : differences(before, after)) {
        if (!inside(i, ranges)) {
            qWarning("byte %d changed outside the page's fields", i);
            return false;
        }
    }
    return true;
}

PageSet::PageSet(const DeviceVersion& v, int ffdVersion)
    : version(v), tabs(std::make_unique<QTabWidget>()), issueList(std::make_unique<IssueWidget>())
{
    const int country = countryFromFlags(v.flags);
    // The country comes from the version's flags, not from v.country; version() sets flag 4 only
    // for country 1.
    for (const ConfigPage& p : createConfigPages(v.major, v.minor, v.build, country, ffdVersion)) {
        pages.append(p.page);
        tabs->addTab(p.page, p.title);
        // Each page gets the tab widget, which the tabs member owns.
        p.page->tabs = tabs.get();
    }
}

PageSet::~PageSet()
{
    // The issues point at the pages: they go first, then the pages with their tab widget.
    issueList->list->clear();
}

void PageSet::load(DeviceParams* params)
{
    for (DeviceWidget* p : pages)
        p->load(params);
}

void PageSet::store(DeviceParams* params)
{
    for (DeviceWidget* p : pages)
        p->store(params);
}

ValidationContext PageSet::context() const
{
    ValidationContext ctx;
    ctx.registration = registration;
    ctx.taxSystems = registration.taxcode;
    return ctx;
}

void PageSet::validate()
{
    issueList->list->clear();
    ValidationContext ctx = context();
    // Every page adds to the context before any page validates, so a check can use data from a
    // later tab.
    for (DeviceWidget* p : pages)
        p->fillContext(ctx);
    for (DeviceWidget* p : pages)
        p->validate(issueList.get(), ctx);
}

void PageSet::repair()
{
    ValidationContext ctx = context();
    for (DeviceWidget* p : pages)
        p->fillContext(ctx);
    for (DeviceWidget* p : pages)
        p->repair(ctx);
    // The closing validate clears the list first, so only the issues left after the repair are
    // listed.
    validate();
}

QStringList PageSet::issues() const
{
    QStringList out;
    for (int i = 0; i < issueList->list->count(); ++i) {
        // Every item in the list is taken to be an IssueItem.
        auto* item = static_cast<IssueItem*>(issueList->list->item(i));
        out.append(QStringLiteral("%1 %2").arg(item->level).arg(item->text()));
    }
    return out;
}

QStringList PageSet::tabTitles() const
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out.append(tabs->tabText(i));
    return out;
}

} // namespace configtest
