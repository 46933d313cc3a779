#pragma once

#include "discovery/pingchecker.h"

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
    Send, // the device must answer the echo
    Skip, // the device counts as answering; nothing is sent
};

// What a window says of a device that does not answer.
enum class Notice {
    NotAvailable, // warning "ККТ по адресу %1 не доступен"
    NotAnswering, // critical "ККТ по адресу %1 не отвечает"
};

// True when the device at `address` answers within timeoutMs; true at once, without
// sending anything, for Echo::Skip.
bool answers(const QString& address, Echo echo, int timeoutMs = TimeoutMs);

// The notice's text with `address` for %1.
QString text(Notice notice, const QString& address);

// True when the device answers (as `answers`); otherwise the notice's box over `parent`,
// titled `title` and naming `address`, and false.
bool check(QWidget* parent, const QString& title, const QString& address, Echo echo,
           Notice notice = Notice::NotAvailable);

// Replaces the machine's ICMP facility for every later check; an empty opener restores it
// (PingChecker::setDefaultOpener: the console tool's checks take it too).
void setOpener(PingChecker::Opener opener);

} // namespace reachability
