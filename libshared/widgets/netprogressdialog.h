#pragma once

#include <QProgressDialog>
#include <QString>

class QProgressBar;
class QTimer;

// The modal busy dialog shown while the GUI programs wait for the network: an endless busy
// bar until the first progress report, a percentage afterwards, an optional label for the
// moment the connection is up, an optional expiry time and an optional cancel button.
class NetProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit NetProgressDialog(QWidget* parent = nullptr, bool noCancel = false);

    int expiryMs = 0;           // > 0: close this long after exec() starts and emit timeout()
    QString connectedLabel;     // label once the connection is up; empty keeps the label

    void setTextVisible(bool visible);

signals:
    void timeout();

public slots:
    void onConnect();
    int exec() override;
    void expire();
    void onUpdate(int pos, int max);

private:
    QProgressBar* bar;
    QTimer* expiryTimer;
};
