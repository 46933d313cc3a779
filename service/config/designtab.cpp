/*
 * Builds the receipt design page: a header and a footer text block side by side and, only when the
 * model's UI config has a receipt QR code, a group with a print switch, a size from 1 to 9 and the
 * QR text. loadPage and storePage copy between these controls and the params' design block. Every
 * QR access is guarded by qrGroup, which stays null on models without the QR code; on such models
 * storePage writes an empty QR text, a cleared print bit and size 0.
 */
#include "designtab.h"

#include "model/deviceparams.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

DesignTab::DesignTab(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    headerWidget = new DesignTextWidget(QString::fromUtf8("Заголовок чека"), this);
    footerWidget = new DesignTextWidget(QString::fromUtf8("Подвал чека"), this);
    auto* layout = new QVBoxLayout(this);
    auto* texts = new QHBoxLayout;
    texts->addWidget(headerWidget);
    texts->addWidget(footerWidget);
    texts->addStretch();
    layout->addLayout(texts);

    // The QR controls are created only here, so a null qrGroup elsewhere stands for a model
    // without them.
    if (config->uiConfig->hasReceiptQrCode()) {
        qrGroup = new QGroupBox(QString::fromUtf8("QR код в подвале чека"), this);
        qrPrintCheck = new QCheckBox(QString::fromUtf8("Печатать QR-код"), qrGroup);
        qrSizeSpin = new QSpinBox(qrGroup);
        qrSizeSpin->setRange(1, 9);
        // The box is capped at its minimum size hint so it stays as narrow as a one-digit range
        // allows.
        qrSizeSpin->setMaximumSize(qrSizeSpin->minimumSizeHint());
        qrTextEdit = new QLineEdit(qrGroup);
        auto* row = new QHBoxLayout;
        row->addWidget(qrPrintCheck);
        row->addSpacing(16);
        row->addWidget(new QLabel(QString::fromUtf8("Размер:"), qrGroup));
        row->addWidget(qrSizeSpin);
        row->addStretch();
        auto* form = new QFormLayout;
        form->addRow(QString::fromUtf8("Текст:"), qrTextEdit);
        auto* groupLayout = new QVBoxLayout(qrGroup);
        groupLayout->addLayout(row);
        groupLayout->addLayout(form);
        layout->addWidget(qrGroup);
    }
    layout->addStretch();
}

void DesignTab::loadPage(DeviceParams* params)
{
    const DevDesign& d = *params->design;
    headerWidget->setLines(d.headerLines());
    footerWidget->setLines(d.footerLines());
    if (qrGroup) {
        qrTextEdit->setText(d.qrText());
        // Bit 0 of qrFlags is the print switch; the page shows no other bit.
        qrPrintCheck->setChecked(d.qrFlags & 0x01);
        // The spin box clamps a stored size outside 1 to 9 to the nearest end of its range.
        qrSizeSpin->setValue(d.qrSize);
    }
}

void DesignTab::storePage(DeviceParams* params)
{
    DevDesign& d = *params->design;
    d.setHeaderLines(headerWidget->lines());
    d.setFooterLines(footerWidget->lines());
    d.setQrText(qrGroup ? qrTextEdit->text() : QString());
    const bool print = qrGroup && qrPrintCheck->isChecked();
    // Only bit 0 is replaced and the other bits stay as loaded; for example 0x06 with printing on
    // becomes 0x07.
    d.qrFlags = quint8((d.qrFlags & ~0x01) | (print ? 0x01 : 0x00));
    d.qrSize = qrGroup ? quint8(qrSizeSpin->value()) : 0;
}

void DesignTab::validate(IssueWidget* issues, const ValidationContext&)
{
    // Repeats the spin box's own range as an issue placed on that box.
    if (qrGroup && (qrSizeSpin->value() < 1 || qrSizeSpin->value() > 9))
        addIssue(issues, qrSizeSpin, QString::fromUtf8("Допустимый размер QR кода от 1 до 9"), 3);
}
