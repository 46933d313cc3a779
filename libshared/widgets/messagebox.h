#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// Every message box of the GUI programs is shown through this class. In a test run the
// boxes are never put on screen: the test queues the answers before it triggers the action
// and reads back what was shown; a box without a queued answer ends the test run at once
// with the box's title and text instead of waiting for a click that never comes.
//
// Texts are plain text unless the caller asks for rich text: server and device texts must
// never be taken for markup.
class MessageBox
{
public:
    // A button of the caller's own text; the answer names it by its index in the request.
    struct Button {
        QString text;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    };

    struct Request {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget* parent = nullptr;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
        QList<Button> customButtons;
        int defaultCustom = -1;
        Qt::TextFormat textFormat = Qt::PlainText;
    };

    // The button that ended the box: a standard one, or a custom one by index; both unset
    // when the box was closed without a button.
    struct Answer {
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        int custom = -1;
    };

    // One box as a test sees it.
    struct Shown {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons;
        // The button Enter presses; NoButton when the platform picks it.
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QStringList customButtons;
        Qt::TextFormat textFormat = Qt::PlainText;
        Answer answer;
    };

    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes
                                                                                       | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // A box without an icon.
    static QMessageBox::StandardButton plain(QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // Any other box: custom buttons, informative text, rich text.
    static Answer ask(const Request& request);

    // --- for tests ---
    // Queues the answer to the next box (first queued, first used).
    static void answerNext(QMessageBox::StandardButton button);
    static void answerNextCustom(int index);
    // The next box is closed without a button.
    static void answerNextClosed();
    // Answers the next box with button after whileOpen ran, as if it ran while the box was
    // open (events the test processes there reach the program under the box).
    static void answerNextAfter(QMessageBox::StandardButton button, std::function<void()> whileOpen);
    static int pendingAnswers();
    // Every box shown since the last clear, oldest first.
    static QList<Shown> shown();
    static Shown lastShown();
    // Forgets the shown boxes and the answers not used.
    static void clear();
    // True when boxes are answered from the queue and never put on screen: set through the
    // environment variable VELMORA_TEST_DIALOGS (the test environment sets it).
    static bool testMode();
};
