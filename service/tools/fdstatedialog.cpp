/*
 * Builds one read-only, selectable plain-text label per fiscal-drive state row, with captions
 * taken from fdStateRows of an empty reply, then fills the labels by index in setState. This works
 * only because fdStateRows returns the same rows in the same order for every reply.
 */
#include "fdstatedialog.h"

#include "fdstaterows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

FdStateDialog::FdStateDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Состояние ФН"));
    auto* form = new QFormLayout;
    const QList<FdStateRow> rows = fdStateRows(QByteArray());
    for (const FdStateRow& row : rows) {
        auto* value = new QLabel(this);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(row.label, value);
        values.append(value);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
}

void FdStateDialog::setState(const QByteArray& reply)
{
    const QList<FdStateRow> rows = fdStateRows(reply);
    // Stops at the shorter list, so a row count mismatch cannot index past either list.
    for (int i = 0; i < rows.size() && i < values.size(); ++i)
        values[i]->setText(rows.at(i).value);
}
