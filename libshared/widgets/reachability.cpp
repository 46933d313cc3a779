#include "reachability.h"

#include "messagebox.h"

namespace reachability {

namespace {

PingChecker::Opener& opener()
{
    static PingChecker::Opener current;
    return current;
}

} // namespace

bool answers(const QString& address, Echo echo, int timeoutMs)
{
    const bool skip = echo == Echo::Skip;
    PingChecker checker = opener() ? PingChecker(skip, opener()) : PingChecker(skip);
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
    opener() = std::move(replacement);
}

} // namespace reachability
