/*
 * Builds the configuration tabs of one model in fixed order. The model config from the factory
 * only decides whether the marking tab belongs.
 */
#include "configpages.h"

#include "configtab53.h"
#include "depttab.h"
#include "designtab.h"
#include "markingtab.h"
#include "model/bomconfigfactory.h"
#include "ofdtab53.h"
#include "orgtab53.h"
#include "positiontab.h"
#include "registrationtab53.h"
#include "usertab53.h"

QList<ConfigPage> createConfigPages(int major, int minor, int build, int country, int ffdVersion)
{
    // The config may be null or lack uiConfig; in either case the marking page is left out rather
    // than dereferenced.
    const auto config = BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion);
    QList<ConfigPage> pages;
    auto add = [&pages](DeviceWidget* page, const char* title) { pages.append({page, QString::fromUtf8(title)}); };
    // These are short aliases, so every constructor call below passes the same identity in the
    // same order.
    const int a = major, b = minor, c = build, d = country, f = ffdVersion;
    add(new ConfigTab53(a, b, c, d, f), "Конфигурация");
    if (config && config->uiConfig && config->uiConfig->hasMarking())
        add(new MarkingTab(a, b, c, d, f), "Маркировка");
    add(new PositionTab(a, b, c, d, f), "Должности");
    add(new UserTab53(a, b, c, d, f), "Пользователи");
    add(new DeptTab(a, b, c, d, f), "Отделы");
    add(new OrgTab53(a, b, c, d, f), "Реквизиты организации");
    add(new DesignTab(a, b, c, d, f), "Дизайн чека");
    add(new OfdTab53(a, b, c, d, f), "Настройки ОФД");
    add(new RegistrationTab53(a, b, c, d, f), "Регистрационные данные");
    return pages;
}
