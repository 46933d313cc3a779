#include "netqueryobject.h"

#include "core/logging.h"
#include "net/netquery.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QPointer>
#include <QWidget>

NetQueryObject::NetQueryObject(QObject* parent) : QObject(parent) {}

void NetQueryObject::run(NetQuery* query, QWidget* parent, const QString& title, bool cancelable)
{
    VLOG_FUNC();
    if (!query) {
        deleteLater();
        return;
    }
    ProgressDialog dialog(parent, ProgressDialog::busyFlags(), cancelable);
    dialog.showAsExchange();

    const QPointer<QWidget> owner(parent);
    bool ended = false;
    bool stopRequested = false;

    connect(query, &NetQuery::connected, &dialog, &ProgressDialog::connected);
    connect(query, &NetQuery::finished, &dialog, &QWidget::close);
    connect(query, &NetQuery::updated, &dialog, &ProgressDialog::showProgress);
    connect(query, &NetQuery::finished, this, [this, query, owner, title]() {
        if (query->result() != NetQuery::Done) {
            VLOG_DEBUG(QStringLiteral("error (net): %1").arg(query->result()));
            MessageBox::critical(owner, title, query->errorText());
            return;
        }
        emit finished(query->response());
    });
    if (cancelable) {
        connect(&dialog, &QProgressDialog::canceled, query, [query, &stopRequested]() {
            // The dialog also reports a cancel when it closes after the end.
            if (query->isEnded())
                return;
            stopRequested = true;
            query->stop();
        });
    }
    connect(query, &NetQuery::cancelled, this,
            [owner, title]() { MessageBox::warning(owner, title, QStringLiteral("Операция прервана")); });
    connect(query, &NetQuery::cancelled, this, &NetQueryObject::cancelled);
    connect(query, &NetQuery::cancelled, query, &QObject::deleteLater);
    connect(query, &NetQuery::cancelled, this, &QObject::deleteLater);
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
    connect(query, &NetQuery::finished, this, &QObject::deleteLater);
    connect(query, &NetQuery::finished, &dialog, [&ended]() { ended = true; });
    connect(query, &NetQuery::cancelled, &dialog, [&ended]() { ended = true; });
    // A query stopped by other means than this dialog must not leave it waiting.
    connect(query, &NetQuery::cancelled, &dialog, &QWidget::close);

    query->run();
    // A cancellable query is asked once to stop when the dialog goes away before its end.
    // Neither this runner nor the query is touched once `ended` is set: both may be gone by
    // then.
    dialog.execUntil([&ended]() { return ended; },
                     [&]() {
                         if (cancelable && !stopRequested) {
                             stopRequested = true;
                             query->stop();
                         }
                     });
}

void NetQueryObject::run(NetQuery* query)
{
    VLOG_FUNC();
    if (!query) {
        deleteLater();
        return;
    }
    connect(query, &NetQuery::connected, this, &NetQueryObject::connected);
    connect(query, &NetQuery::updated, this, &NetQueryObject::updated);
    connect(query, &NetQuery::finished, this, [this, query]() {
        if (query->result() != NetQuery::Done)
            emit error(query->result(), query->errorText());
        else
            emit finished(query->response());
    });
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
    connect(query, &NetQuery::finished, this, &QObject::deleteLater);
    query->run();
}
