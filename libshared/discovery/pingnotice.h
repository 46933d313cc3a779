#pragma once

#include <QString>

// What a program tells its user when the check before a device operation fails. A device
// that does not answer is told so in the caller's words; a machine that lets the program
// send no echo at all says nothing of the device, so then the text says that the check could
// not be made and how the user goes on without it. Every program and window takes its
// text from here.
namespace pingnotice {

// How a device that does not answer is told.
enum class Notice {
    NotAvailable, // "ККТ по адресу %1 не доступен"
    NotAnswering, // "ККТ по адресу %1 не отвечает"
};

// What lets the user go on without the check.
enum class Bypass {
    None,            // nothing in the program: the system has to let it send the echo
    ProxyOption,     // the console tool's option "proxy"
    SkipPingSetting, // the service utility's setting "Работать без ping"
};

// The notice's text with `address` for %1.
QString noticeText(Notice notice, const QString& address);

// The text of a failed check of `address` from PingChecker::ping's non-zero `result`: the
// notice, or, for PingChecker::NoIcmp, that the check could not be made and the way on.
QString text(int result, const QString& address, Notice notice, Bypass bypass);

} // namespace pingnotice
