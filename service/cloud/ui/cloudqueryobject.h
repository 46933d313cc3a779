#pragma once

#include "cloud/cloudqueryrunner.h"

#include <QString>

class CloudQueryInterface;
class QWidget;

// Runs one cloud request in either of two forms. The windowless form (the runner's own
// run) reports through signals (background work); the dialog form shows a modal progress
// dialog and reports a failure in a critical message box (actions the user waits for).
// After reporting, the runner and the request delete themselves (deferred); a caller does
// not touch either once the outcome has been reported.
class CloudQueryObject : public CloudQueryRunner
{
    Q_OBJECT

public:
    explicit CloudQueryObject(QObject* parent = nullptr);

    // Windowless: returns at once; the outcome comes as finished() or error().
    using CloudQueryRunner::run;
    // Under a progress dialog with a cancel button: returns when the request has finished
    // or the user has cancelled (then nothing is reported, but for a creating request that
    // had gone out: its outcome is unknown, outcomeUnknown() and a warning box tell it). A
    // failure is shown in a critical box with `title`, parented to `parent` (an unknown
    // outcome in a warning box); error() is not emitted.
    void run(CloudQueryInterface* request, QWidget* parent, const QString& title);
};
