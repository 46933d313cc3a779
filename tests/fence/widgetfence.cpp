// The widget fence (tests/fence/CMakeLists.txt says how it is linked): it builds only while
// none of the libraries it takes in whole calls a widget. Run, it finds that no Qt Gui or
// Widgets library came into the process either.
#include "cloud/cloudcontroller.h"
#include "configexchange/configread.h"
#include "devicecard/devicecard.h"
#include "goodsexchange/goodsdeviceimport.h"
#include "import/documentimport.h"
#include "store/database.h"
#include "testenv.h"

#include <QByteArray>
#include <QFile>
#include <QMetaObject>

#include <cstdio>
#include <memory>

int main()
{
    // One thing of each library, so that each would be taken in even without the whole
    // archives.
    const QMetaObject* const classes[] = {&CloudController::staticMetaObject, &ConfigRead::staticMetaObject,
                                          &GoodsDeviceImport::staticMetaObject, &DocumentImport::staticMetaObject};
    std::unique_ptr<DeviceCard> (*const loadCard)(qint64) = &DeviceCard::load;
    QSqlDatabase (*const database)() = &velmora::db::database;
    QString (*const testRoot)() = &testenv::root;
    for (const QMetaObject* type : classes) {
        if (!type->className())
            return 2;
    }
    if (!loadCard || !database || !testRoot)
        return 2;

    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "widgetfence: /proc/self/maps cannot be read\n");
        return 2;
    }
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libQt5Gui", "libQt5Widgets"}) {
        if (mapped.contains(library)) {
            std::fprintf(stderr, "widgetfence: %s is loaded\n", library);
            return 1;
        }
    }
    return 0;
}
