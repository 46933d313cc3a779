#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class NetQuery;
class QWidget;

// Runs one device query for a window, either under the modal busy dialog every device
// exchange of a window runs under (widgets/exchangedialog.h), which reports errors and
// cancels in message boxes, or without any window through plain signals. The runner and its
// query delete themselves once the query has ended; the caller connects to the signals
// before run() and touches neither object afterwards.
class NetQueryObject : public QObject
{
    Q_OBJECT

public:
    explicit NetQueryObject(QObject* parent = nullptr);

    // Modal: returns once the query has finished or has been cancelled; an error is shown
    // in a critical box titled `title`, a cancel in the warning "Операция прервана".
    void run(NetQuery* query, QWidget* parent, const QString& title, bool cancelable);
    // Without a window: returns at once; the end arrives as error() or finished().
    void run(NetQuery* query);

signals:
    void connected();
    void error(int code, QString message);
    void finished(QByteArray response);
    void updated(int current, int maximum);
    void cancelled();
};
