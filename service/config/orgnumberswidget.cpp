/*
 * Shows the taxpayer number and the ОКВЭД code on one row. setIdentity sets the label and the
 * code's visibility from a newly created config bundle, and isInnValid then checks with that
 * bundle.
 */
#include "orgnumberswidget.h"

#include "model/bomconfigfactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

OrgNumbersWidget::OrgNumbersWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent), config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    // The label stays empty until setIdentity fills it; OrgTab53 calls it once the widget is
    // built.
    innLabel = new QLabel(this);
    innEdit = new QLineEdit(this);
    innEdit->setMaxLength(12);
    okvedLabel = new QLabel(QString::fromUtf8("ОКВЭД:"), this);
    okvedEdit = new QLineEdit(this);
    okvedEdit->setMaxLength(12);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(innLabel);
    layout->addWidget(innEdit);
    layout->addSpacing(20);
    layout->addWidget(okvedLabel);
    layout->addWidget(okvedEdit);
    layout->addStretch();
}

void OrgNumbersWidget::setIdentity(int major, int minor, int build, int country, int ffdVersion)
{
    config = BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion);
    innLabel->setText(QString::fromUtf8("%1 организации:").arg(config->uiConfig->taxpayerIdLabel()));
    const bool okved = config->uiConfig->hasOkved();
    okvedLabel->setVisible(okved);
    okvedEdit->setVisible(okved);
}

bool OrgNumbersWidget::isInnValid(bool allowEmpty) const
{
    // toLatin1 turns characters outside Latin-1 into '?', and the check then sees that substitute.
    return config->innCheck(innEdit->text().toLatin1().constData(), allowEmpty);
}
