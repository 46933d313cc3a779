#include "reachability.h"

#include "messagebox.h"

namespace reachability {

bool answers(const QString& address, Echo echo, int timeoutMs)
{
    const bool skip = echo == Echo::Skip;
    PingChecker checker(skip);
    return checker.ping(address, timeoutMs) == PingChecker::Reachable;
}

QString text(Notice notice, const QString& address)
{
    const QString format = notice == Notice::NotAnswering ? QStringLiteral("ККТ по адресу %1 не отвечает")
                                                          : QStringLiteral("ККТ по адресу %1 не доступен");
    return format.arg(address);
}

bool check(QWidget* parent, const QString& title, const QString& address, Echo echo, Notice notice)
{
    if (answers(address, echo))
        return true;
    if (notice == Notice::NotAnswering)
        MessageBox::critical(parent, title, text(notice, address));
    else
        MessageBox::warning(parent, title, text(notice, address));
    return false;
}

void setOpener(PingChecker::Opener replacement)
{
    PingChecker::setDefaultOpener(std::move(replacement));
}

} // namespace reachability
