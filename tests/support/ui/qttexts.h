#pragma once

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

// What Qt's own dialogs read, for the tests that check the programs speak Russian there too.
namespace qttexts {

// The captions of a message box's buttons, without their shortcut marks, in layout order.
inline QStringList buttons(const QMessageBox* box)
{
    QStringList texts;
    const QList<QAbstractButton*> list = box->buttons();
    for (const QAbstractButton* b : list)
        texts << QString(b->text()).remove(QLatin1Char('&'));
    return texts;
}

// Every label and button caption of a dialog, without shortcut marks.
inline QStringList captions(const QWidget* dialog)
{
    QStringList texts;
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (const QLabel* l : labels)
        texts << QString(l->text()).remove(QLatin1Char('&'));
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons)
        texts << QString(b->text()).remove(QLatin1Char('&'));
    return texts;
}

} // namespace qttexts
