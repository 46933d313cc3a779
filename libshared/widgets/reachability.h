#pragma once

#include "discovery/pingchecker.h"
#include "discovery/pingnotice.h"

#include <QString>

class QWidget;

// The step before a device query in the GUI programs: one echo to the host part of the
// device's address, and a message box when it does not answer. The service utility lets
// its skip-ping setting switch the echo off; the import tool never does. Tests put their
// own echo behind every check.
namespace reachability {

// How long a check waits for the echo's reply.
constexpr int TimeoutMs = 1000;

// Whether a check sends its echo at all.
enum class Echo {
    Send,          // the device must answer the echo; nothing in the program skips it
    Skip,          // the device counts as answering; nothing is sent
    SendSkippable, // as Send; the utility's setting "Работать без ping" would skip it
};

// What a window says of a device that does not answer: NotAvailable, a warning
// "ККТ по адресу %1 не доступен"; NotAnswering, a critical "ККТ по адресу %1 не отвечает".
using pingnotice::Notice;

// The check's result: 0 when the device answers within timeoutMs, and at once, without
// sending anything, for Echo::Skip; otherwise PingChecker's code (PingChecker::NoIcmp: the
// machine lets the program send no echo at all).
int ping(const QString& address, Echo echo, int timeoutMs = TimeoutMs);

// True when ping() gives 0.
bool answers(const QString& address, Echo echo, int timeoutMs = TimeoutMs);

// The notice's text with `address` for %1.
QString text(Notice notice, const QString& address);

// The text of a failed check with ping()'s `result`: the notice, or, when no echo could be
// sent at all, that the check could not be made and how to go on without it (the setting
// when `echo` is SendSkippable).
QString text(Notice notice, const QString& address, int result, Echo echo);

// True when the device answers (as `answers`); otherwise the box of the failed check over
// `parent` (its icon by the notice), titled `title` and naming `address`, and false.
bool check(QWidget* parent, const QString& title, const QString& address, Echo echo,
           Notice notice = Notice::NotAvailable);

// Replaces the machine's ICMP facility for every later check; an empty opener restores it
// (PingChecker::setDefaultOpener: the console tool's checks take it too).
void setOpener(PingChecker::Opener opener);

} // namespace reachability
