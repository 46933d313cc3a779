/*
 * Every message box goes through ask(), which turns the request into a Shown record and then
 * either shows a real QMessageBox or, in test mode, takes the next queued answer. The standard
 * kinds and plain() only fill a Request and return the standard button of the answer. The test
 * queue holds answers and whileOpen callbacks in two lists of equal length: every answerNext
 * variant appends to both, ask() takes from both, and clear() empties both. Shown records collect
 * what was asked, for tests to inspect.
 */
#include "messagebox.h"

#include <QAbstractButton>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>

namespace {

struct State {
    QMutex mutex;
    QList<MessageBox::Answer> answers;
    // What runs while the box of the same place in answers is open; null for most.
    QList<std::function<void()>> whileOpen;
    QList<MessageBox::Shown> shown;
};

State& state()
{
    static State s;
    return s;
}

// Copies what a test may check. For custom buttons only their texts are kept, and the parent,
// escape button and custom default are left out.
MessageBox::Shown describe(const MessageBox::Request& request)
{
    MessageBox::Shown shown;
    shown.icon = request.icon;
    shown.title = request.title;
    shown.text = request.text;
    shown.informativeText = request.informativeText;
    shown.buttons = request.buttons;
    shown.defaultButton = request.defaultButton;
    for (const auto& b : request.customButtons)
        shown.customButtons << b.text;
    shown.textFormat = request.textFormat;
    return shown;
}

MessageBox::Answer showOnScreen(const MessageBox::Request& request)
{
    QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
    box.setTextFormat(request.textFormat);
    if (!request.informativeText.isEmpty())
        box.setInformativeText(request.informativeText);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (request.escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(request.escapeButton);
    QList<QPushButton*> custom;
    for (const auto& b : request.customButtons)
        custom << box.addButton(b.text, b.role);
    // An out-of-range defaultCustom is ignored, which leaves the standard default if one was set.
    if (request.defaultCustom >= 0 && request.defaultCustom < custom.size())
        box.setDefaultButton(custom.at(request.defaultCustom));
    box.raise();
    box.exec();

    MessageBox::Answer answer;
    QAbstractButton* clicked = box.clickedButton();
    // A click on a custom button gives its index and leaves the button unset, and a standard
    // button gives its enum. A box closed with nothing clicked leaves both at their defaults,
    // which is what answerNextClosed() queues.
    const int index = custom.indexOf(qobject_cast<QPushButton*>(clicked));
    if (index >= 0)
        answer.custom = index;
    else if (clicked)
        answer.button = box.standardButton(clicked);
    return answer;
}

QMessageBox::StandardButton standardBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    MessageBox::Request request;
    request.icon = icon;
    request.parent = parent;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    // Only the standard button is passed on, so a queued custom or closed answer reaches the
    // caller as the Answer's default button value.
    return MessageBox::ask(request).button;
}

} // namespace

MessageBox::Answer MessageBox::ask(const Request& request)
{
    // The Shown record is built in both modes, but only test mode stores it, so a box shown on
    // screen is not recorded.
    Shown shown = describe(request);
    if (testMode()) {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        if (s.answers.isEmpty())
            qFatal("Message box without a queued answer: \"%s\" / \"%s\"", qUtf8Printable(request.title),
                   qUtf8Printable(request.text));
        shown.answer = s.answers.takeFirst();
        // whileOpen holds one entry per answer, so its front callback belongs to this box.
        const std::function<void()> during = s.whileOpen.takeFirst();
        // The record is added before the callback runs, so a box the callback opens comes after
        // this one in shown().
        s.shown << shown;
        if (during) {
            // The lock is released before the callback because the callback may call the test
            // helpers or open another box, both of which lock the same non-recursive mutex.
            lock.unlock();
            during();
        }
        return shown.answer;
    }
    shown.answer = showOnScreen(request);
    return shown.answer;
}

QMessageBox::StandardButton MessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return standardBox(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return standardBox(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return standardBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return standardBox(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBox::plain(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons)
{
    return standardBox(QMessageBox::NoIcon, parent, title, text, buttons, QMessageBox::NoButton);
}

void MessageBox::answerNext(QMessageBox::StandardButton button)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    Answer answer;
    answer.button = button;
    s.answers << answer;
    // A null entry keeps whileOpen the same length as answers.
    s.whileOpen << nullptr;
}

void MessageBox::answerNextCustom(int index)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    Answer answer;
    answer.custom = index;
    s.answers << answer;
    s.whileOpen << nullptr;
}

void MessageBox::answerNextClosed()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers << Answer();
    s.whileOpen << nullptr;
}

void MessageBox::answerNextAfter(QMessageBox::StandardButton button, std::function<void()> whileOpen)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    Answer answer;
    answer.button = button;
    s.answers << answer;
    s.whileOpen << std::move(whileOpen);
}

int MessageBox::pendingAnswers()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.answers.size();
}

QList<MessageBox::Shown> MessageBox::shown()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.shown;
}

MessageBox::Shown MessageBox::lastShown()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // An empty Shown is returned when no box has been recorded.
    return s.shown.isEmpty() ? Shown() : s.shown.last();
}

void MessageBox::clear()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.clear();
    s.whileOpen.clear();
    s.shown.clear();
}

bool MessageBox::testMode()
{
    // The environment is read once, on the first call, so setting the variable later in the
    // process has no effect.
    static const bool on = qEnvironmentVariableIsSet("VELMORA_TEST_DIALOGS");
    return on;
}
