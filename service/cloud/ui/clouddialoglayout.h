#pragma once

class QDialog;
class QFormLayout;
class QWidget;

// The layout the cloud sign-in and registration dialogs share.

// A form without a parent: spacing 8 both ways, labels aligned right.
QFormLayout* newCloudForm();
// The form, a spacing of 16 and the buttons below it, in a vertical box that keeps the
// dialog at its size.
void setCloudDialogLayout(QDialog* dialog, QFormLayout* form, QWidget* buttons);
