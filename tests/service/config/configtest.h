#pragma once

#include "config/devicewidget.h"
#include "model/deviceparams.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <memory>

class IssueWidget;
class QTabWidget;

namespace configtest {

// Codes and taxpayer numbers with correct and wrong check digits.
inline const char* const GoodEan13 = "4006381333931";
inline const char* const BadEan13 = "4006381333932";
inline const char* const GoodInnRu10 = "7707083893";
inline const char* const GoodInnRu12 = "500100732259";
inline const char* const GoodIinKz = "123456789013";

inline DeviceVersion version(int minor, int country, int build = 120, int major = 3)
{
    DeviceVersion v;
    v.major = major;
    v.minor = minor;
    v.build = build;
    v.country = country;
    v.flags = country == 1 ? 4 : 0;
    return v;
}

// A device image as the model writes it, with foreign bytes in every gap the blocks do not
// own and behind the end, so that a write outside a page's fields shows.
QByteArray deviceImage(const DeviceVersion& v, const std::function<void(DeviceParams&)>& edit = {});

// What the image becomes when it is loaded and saved again without any page in between.
QByteArray resaved(const DeviceVersion& v, const QByteArray& image);

// The offsets at which two images differ.
QList<int> differences(const QByteArray& a, const QByteArray& b);

// Byte ranges [begin, end) of the image.
using Ranges = QList<QPair<int, int>>;
bool inside(int offset, const Ranges& ranges);
// False, with the first offending offset logged, when a differing byte lies outside.
bool onlyWithin(const QByteArray& before, const QByteArray& after, const Ranges& ranges);

// The configuration window's page handling: the pages in tab order for one device model,
// and the passes the window runs over them.
class PageSet
{
public:
    explicit PageSet(const DeviceVersion& v, int ffdVersion = 0);
    ~PageSet();

    void load(DeviceParams* params);
    void store(DeviceParams* params);
    // A fresh context for one pass, from the stored registration data.
    ValidationContext context() const;
    // Clears the list, fills the context on every page, then validates every page.
    void validate();
    // Fills a fresh context, repairs every page, then validates again.
    void repair();

    // "level text" of every listed issue, in list order.
    QStringList issues() const;
    QStringList tabTitles() const;

    template <class T>
    T* page() const
    {
        for (DeviceWidget* p : pages)
            if (auto* t = qobject_cast<T*>(p))
                return t;
        return nullptr;
    }

    DeviceVersion version;
    RegistrationData registration;
    std::unique_ptr<QTabWidget> tabs;
    std::unique_ptr<IssueWidget> issueList;
    QList<DeviceWidget*> pages;
};

} // namespace configtest
