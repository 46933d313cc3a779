/*
 * Builds the payment panel of one operation: five labels, one per Kind, laid out in rows whose
 * captions depend on the device's country. setPayments later fills them as two-decimal numbers.
 */
#include "shiftpaymentbox.h"

#include "journalsupport.h"
#include "model/bomconfigfactory.h"

#include <QFormLayout>
#include <QLabel>

ShiftPaymentBox::ShiftPaymentBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), bomConfig(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    QFormLayout* form = panelForm(this);
    QWidget* box = form->parentWidget();
    for (QLabel*& label : labels)
        label = new QLabel(box);
    // Country 1 is treated as Kazakh: the credit and other rows get the card and container
    // captions, and the prepay label stays hidden, outside the form.
    const bool kazakh = bomConfig->country == 1;
    form->addRow(QStringLiteral("Наличными:"), labels[Cash]);
    form->addRow(kazakh ? QStringLiteral("Картой:") : QStringLiteral("Электронными:"), labels[Credit]);
    form->addRow(QStringLiteral("Кредитом:"), labels[Postpay]);
    if (kazakh)
        labels[Prepay]->hide();
    else
        form->addRow(QStringLiteral("Авансом:"), labels[Prepay]);
    form->addRow(kazakh ? QStringLiteral("Тарой:") : QStringLiteral("Другое:"), labels[Other]);
}

ShiftPaymentBox::~ShiftPaymentBox() = default;

void ShiftPaymentBox::setPayments(double cash, double credit, double postpay, double prepay, double other)
{
    // Values follow Kind order, so the hidden prepay label still gets its text; for example,
    // 1234.5 becomes "1234.50".
    const double values[KindCount] = {cash, credit, postpay, prepay, other};
    for (int kind = 0; kind < KindCount; ++kind)
        labels[kind]->setText(QString::number(values[kind], 'f', 2));
}
