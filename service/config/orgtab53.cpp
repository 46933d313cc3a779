/*
 * Builds the organisation page: the taxpayer-number row, four labelled edits and a spacer.
 * loadPage and storePage move the texts between the controls and the device's organisation block,
 * and fillContext passes the INN on to other pages. validate reports empty or invalid fields.
 * While the name, address or place is typed, editTextChanged shades it in alternating bands of 24
 * characters.
 */
#include "orgtab53.h"

#include "model/deviceparams.h"
#include "orgnumberswidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTextCharFormat>

namespace {

constexpr int BandLength = 24;

} // namespace

OrgTab53::OrgTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    numbersWidget = new OrgNumbersWidget(major, minor, build, country, ffdVersion, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(numbersWidget, 0, 0, 1, 3);
    // Each field takes two grid rows, caption above edit, so the fields sit on rows 1, 3, 5 and 7
    // and the spacer on row 9.
    auto addField = [this, layout](int row, const char* caption, int maxLength) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(maxLength);
        layout->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, 1, 2);
        layout->addWidget(edit, row + 1, 0, 1, 3);
        return edit;
    };
    nameEdit = addField(1, "Наименование организации:", 240);
    addressEdit = addField(3, "Адрес установки ККТ:", 240);
    placeEdit = addField(5, "Место расчета:", 240);
    emailEdit = addField(7, "Адрес электронной почты:", 64);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);
    // The e-mail edit gets no banding; only the three long texts do.
    for (QLineEdit* edit : {nameEdit, addressEdit, placeEdit})
        connect(edit, &QLineEdit::textChanged, this, &OrgTab53::editTextChanged);
    numbersWidget->setIdentity(major, minor, build, country, ffdVersion);
}

QString OrgTab53::singleLine(const QString& text)
{
    QString out = text;
    // Every character below 32, tab and newline included, becomes a blank; the length never
    // changes and nothing is trimmed.
    for (QChar& c : out)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return out;
}

QList<QPair<int, int>> OrgTab53::bands(int length)
{
    QList<QPair<int, int>> out;
    if (length <= 0)
        return out;
    // Bands step by 24 and the last may run past the end: length 50 gives (0,24), (24,24),
    // (48,24); length 24 gives one band; 0 or less gives none.
    for (int i = 0; i <= (length - 1) / BandLength; ++i)
        out.append({i * BandLength, BandLength});
    return out;
}

void OrgTab53::loadPage(DeviceParams* params)
{
    const DevOrgInfo& o = *params->orgInfo;
    numbersWidget->innEdit->setText(fromDeviceText(o.conv, o.orgInn, sizeof o.orgInn));
    numbersWidget->okvedEdit->setText(fromDeviceText(o.conv, o.activityCode, sizeof o.activityCode));
    nameEdit->setText(fromDeviceText(o.conv, o.orgName, sizeof o.orgName));
    addressEdit->setText(fromDeviceText(o.conv, o.installAddress, sizeof o.installAddress));
    placeEdit->setText(fromDeviceText(o.conv, o.settlementPlace, sizeof o.settlementPlace));
    emailEdit->setText(fromDeviceText(o.conv, o.orgEmail, sizeof o.orgEmail));
    // Only the label and the ОКВЭД visibility change here, so the texts just loaded are kept.
    numbersWidget->setIdentity(config->major, config->minor, config->build, config->country, config->ffdVersion);
}

void OrgTab53::storePage(DeviceParams* params)
{
    DevOrgInfo& o = *params->orgInfo;
    toDeviceText(o.conv, numbersWidget->innEdit->text().trimmed(), o.orgInn, sizeof o.orgInn);
    // Blocks without the field never write it.
    toDeviceText(o.conv, numbersWidget->okvedEdit->text().trimmed(), o.activityCode, sizeof o.activityCode);
    // The long texts keep their spaces and only lose control characters; the INN, ОКВЭД and e-mail
    // are trimmed instead.
    toDeviceText(o.conv, singleLine(nameEdit->text()), o.orgName, sizeof o.orgName);
    toDeviceText(o.conv, singleLine(addressEdit->text()), o.installAddress, sizeof o.installAddress);
    toDeviceText(o.conv, singleLine(placeEdit->text()), o.settlementPlace, sizeof o.settlementPlace);
    toDeviceText(o.conv, emailEdit->text().trimmed(), o.orgEmail, sizeof o.orgEmail);
}

void OrgTab53::fillContext(ValidationContext& ctx)
{
    ctx.orgInn = numbersWidget->innEdit->text();
}

void OrgTab53::validate(IssueWidget* issues, const ValidationContext& ctx)
{
    const QString label = config->uiConfig->taxpayerIdLabel();
    const QString inn = numbersWidget->innEdit->text();
    // The label follows the country. Both INN issues are critical (3); the empty-field issues are
    // warnings (2).
    if (inn.isEmpty())
        addIssue(issues, numbersWidget, QString::fromUtf8("%1 организации не задан").arg(label), 3);
    else if (!numbersWidget->isInnValid(false))
        addIssue(issues, numbersWidget,
                 QString::fromUtf8("%1 организации содержит некорректное значение: %2").arg(label, inn), 3);
    if (singleLine(nameEdit->text()).isEmpty())
        addIssue(issues, nameEdit, QString::fromUtf8("Наименование организации не задано"), 2);
    if (singleLine(addressEdit->text()).isEmpty())
        addIssue(issues, addressEdit, QString::fromUtf8("Адрес организации не задано"), 2);
    if (singleLine(placeEdit->text()).isEmpty())
        addIssue(issues, placeEdit, QString::fromUtf8("Место расчета не задано"), 2);
    // An e-mail address is required only when the OFD page has marked a real OFD INN in the
    // context.
    if (ctx.ofdInnPresent && emailEdit->text().isEmpty())
        addIssue(issues, emailEdit, QString::fromUtf8("Адрес электронной почты не задан"), 2);
}

void OrgTab53::editTextChanged(QString text)
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    // An empty text, or a sender that is not a line edit, needs no shading.
    if (!edit || text.isEmpty())
        return;
    QList<QInputMethodEvent::Attribute> attributes;
    const QList<QPair<int, int>> ranges = bands(text.size());
    for (int i = 0; i < ranges.size(); ++i) {
        QTextCharFormat format;
        // Even bands are white and odd ones light grey.
        format.setBackground(QBrush(i % 2 == 0 ? QColor(Qt::white) : QColor(224, 224, 224), Qt::SolidPattern));
        attributes.append(QInputMethodEvent::Attribute(
            QInputMethodEvent::TextFormat, ranges[i].first - edit->cursorPosition(), ranges[i].second, format));
    }
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(edit, &event);
}
