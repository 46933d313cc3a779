#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Windows open their own dialogs with exec(); a test reaches such a dialog through this
// helper: it waits (from the event loop) until a modal widget of type T is on screen and
// hands it to the action, which fills it in and accepts or rejects it. A dialog that does
// not appear within the time ends the test run with a clear message instead of hanging.
namespace testmodal {

// The one button of `parent` with this exact caption; null when there is none.
inline QAbstractButton* button(QWidget* parent, const QString& caption)
{
    const QList<QAbstractButton*> buttons = parent->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

template <class T>
void whenShown(std::function<void(T*)> action, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs]() {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            if (widget->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(widget);
                return;
            }
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            qFatal("Expected modal %s did not appear within %d ms", T::staticMetaObject.className(), timeoutMs);
        }
    });
    timer->start();
}

} // namespace testmodal
