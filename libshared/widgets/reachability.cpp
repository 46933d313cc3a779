/*
 * Runs one echo per call through a fresh PingChecker and turns a failed result into the pingnotice
 * text and a message box.
 */
#include "reachability.h"

#include "messagebox.h"

namespace reachability {

int ping(const QString& address, Echo echo, int timeoutMs)
{
    // For Echo::Skip the checker is built so that it sends nothing and reports Reachable at once.
    PingChecker checker(echo == Echo::Skip);
    return checker.ping(address, timeoutMs);
}

bool answers(const QString& address, Echo echo, int timeoutMs)
{
    return ping(address, echo, timeoutMs) == PingChecker::Reachable;
}

QString text(Notice notice, const QString& address)
{
    return pingnotice::noticeText(notice, address);
}

QString text(Notice notice, const QString& address, int result, Echo echo)
{
    // Only SendSkippable lets the text point to the skip-ping setting as the way to go on.
    const pingnotice::Bypass bypass =
        echo == Echo::SendSkippable ? pingnotice::Bypass::SkipPingSetting : pingnotice::Bypass::None;
    return pingnotice::text(result, address, notice, bypass);
}

bool check(QWidget* parent, const QString& title, const QString& address, Echo echo, Notice notice)
{
    const int result = ping(address, echo);
    if (result == PingChecker::Reachable)
        return true;
    // NotAnswering gets a critical box, and any other notice gets a warning.
    if (notice == Notice::NotAnswering)
        MessageBox::critical(parent, title, text(notice, address, result, echo));
    else
        MessageBox::warning(parent, title, text(notice, address, result, echo));
    return false;
}

void setOpener(PingChecker::Opener replacement)
{
    PingChecker::setDefaultOpener(std::move(replacement));
}

} // namespace reachability
