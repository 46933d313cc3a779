#pragma once

#include <QString>

class QDialog;
class QFormLayout;
class QPushButton;

// The layout the service dialogs share: the form, a gap, a row with the action button on the
// left and the dismissing button on the right, which is the default one so that Enter never
// starts a device operation. The dismissing button rejects the dialog; the action button is
// returned for the caller to connect.
QPushButton* layOutServiceDialog(QDialog* dialog, QFormLayout* form, const QString& action, const QString& dismiss);
