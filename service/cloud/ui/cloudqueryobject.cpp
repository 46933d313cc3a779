#include "cloudqueryobject.h"

#include "cloud/cloudqueryinterface.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QPointer>

CloudQueryObject::CloudQueryObject(QObject* parent) : CloudQueryRunner(parent) {}

void CloudQueryObject::run(CloudQueryInterface* request, QWidget* parent, const QString& title)
{
    if (!request) {
        deleteLater();
        return;
    }
    ProgressDialog dialog(parent, ProgressDialog::busyFlags(), true);
    dialog.setLabelText(QStringLiteral("Подключение к облаку..."));
    dialog.connectedLabel = QStringLiteral("Обмен данными...");
    dialog.reset();

    // The platform dialog reports canceled() whenever it closes, also after a finish; only
    // a close before the request has finished abandons it.
    bool done = false;
    QPointer<CloudQueryInterface> guard(request);
    const QPointer<QWidget> boxParent(parent);
    const QString boxTitle = title;
    auto abandon = [this, guard, &done]() {
        if (!done && guard)
            guard->disconnect(this);
    };
    follow(request);
    connect(&dialog, &QProgressDialog::canceled, this, abandon);
    connect(&dialog, &QProgressDialog::canceled, request, &QObject::deleteLater);
    connect(&dialog, &QProgressDialog::canceled, this, &QObject::deleteLater);
    connect(request, &CloudQueryInterface::connected, &dialog, &ProgressDialog::connected);
    connect(request, &CloudQueryInterface::finished, this, [this, request, &dialog, &done, boxParent, boxTitle]() {
        done = true;
        // Hidden before any box comes up.
        dialog.close();
        if (request->networkError() == 0) {
            settle(*request, nullptr);
            emit finished(request->statusCode(), request->response());
            return;
        }
        logFailure("url", request->url().toString(), request->statusCode(), request->response());
        const Failure f = failure(*request);
        settle(*request, &f);
        if (!f.unknownOutcome) {
            MessageBox::critical(boxParent, boxTitle, f.text, QMessageBox::Ok);
            return;
        }
        const QPointer<CloudQueryObject> alive(this);
        emit outcomeUnknown();
        if (alive)
            MessageBox::warning(boxParent, boxTitle, f.text, QMessageBox::Ok);
    });
    connect(request, &CloudQueryInterface::finished, request, &QObject::deleteLater);
    connect(request, &CloudQueryInterface::finished, this, &QObject::deleteLater);

    request->run();
    if (!done)
        dialog.exec();
    // However the dialog ended before the request finished (the cancel button, Escape, a
    // close from elsewhere), the request is abandoned: nothing of it is reported or reaches
    // the stack frame that is about to go. Only a creating request that had gone out is
    // told, as unknown: the server may carry it out all the same.
    if (!done) {
        abandon();
        const bool unknown = giveUp();
        if (guard)
            guard->deleteLater();
        const QPointer<CloudQueryObject> alive(this);
        if (unknown)
            emit outcomeUnknown();
        if (alive)
            deleteLater();
        // Nothing of the runner is touched from here on.
        if (unknown)
            MessageBox::warning(boxParent, boxTitle, abandonedText(), QMessageBox::Ok);
    }
}
