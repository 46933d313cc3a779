/*
 * Turns a PingChecker::ping result into the text a program shows its user.
 */
#include "pingnotice.h"

#include "pingchecker.h"

namespace pingnotice {

// NotAnswering picks the "does not answer" phrase. Any other Notice value gets the "not available"
// phrase.
QString noticeText(Notice notice, const QString& address)
{
    const QString format = notice == Notice::NotAnswering ? QStringLiteral("ККТ по адресу %1 не отвечает")
                                                          : QStringLiteral("ККТ по адресу %1 не доступен");
    return format.arg(address);
}

QString text(int result, const QString& address, Notice notice, Bypass bypass)
{
    // Every result except NoIcmp gets the plain notice, timeouts and NotAnAddress included. The
    // bypass matters only when no ICMP facility could be opened.
    if (result != PingChecker::NoIcmp)
        return noticeText(notice, address);
    // A Bypass value the switch does not list leaves way empty, so the text then ends after the
    // system's refusal.
    QString way;
    switch (bypass) {
    case Bypass::ProxyOption:
        way = QStringLiteral("Чтобы работать без проверки, запустите команду с параметром --proxy");
        break;
    case Bypass::SkipPingSetting:
        way = QStringLiteral("Чтобы работать без проверки, включите «Работать без ping» в настройках (кнопка "
                             "«Настройки» главного окна)");
        break;
    case Bypass::None:
        way = QStringLiteral("Разрешите программе ping в системе (net.ipv4.ping_group_range)");
        break;
    }
    // Both placeholders are filled in one pass, so a "%2" inside the address is not replaced by
    // way.
    return QStringLiteral("Не удалось проверить, отвечает ли ККТ по адресу %1: система не дает программе отправить "
                          "ping (ICMP). %2")
        .arg(address, way);
}

} // namespace pingnotice
