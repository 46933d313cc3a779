/*
 * Shows the device's serial, registration and fiscal drive numbers in bold, read-only labels, with
 * two large buttons that emit registerDevice and editRegistration. loadPage fills the labels from
 * the device parameters and adapts the page to the country. storePage writes nothing back.
 * validate works only on the texts the labels hold, so it checks what loadPage last showed.
 */
#include "registrationtab53.h"

#include "common/checks.h"
#include "model/deviceparams.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The static local is initialised only on the first call, so Q_INIT_RESOURCE runs once however
// many tabs are built.
static void initResources()
{
    // The icons live in a static library: nothing pulls them in unless asked.
    static const bool done = [] {
        Q_INIT_RESOURCE(config);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

// Puts a 40 by 40 icon above the text and fixes the width at 256, so both buttons in the grid are
// the same width.
QToolButton* bigButton(QWidget* parent, const QString& icon, const char* text)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(40, 40));
    button->setFixedWidth(256);
    button->setText(QString::fromUtf8(text));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

} // namespace

RegistrationTab53::RegistrationTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    initResources();
    auto* form = new QFormLayout;
    // Sets the caller's label members through the reference parameters, so every caption and value
    // member is set by the time the constructor ends.
    auto addRow = [this, form](const char* caption, QLabel*& captionLabel, QLabel*& value) {
        captionLabel = new QLabel(QString::fromUtf8(caption), this);
        value = new QLabel(this);
        value->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        // The numbers come from the device: never taken for markup.
        value->setTextFormat(Qt::PlainText);
        form->addRow(captionLabel, value);
    };
    addRow("Заводской номер:", serialCaption, serialLabel);
    addRow("Регистрационный номер:", regNumberCaption, regNumberLabel);
    addRow("Номер ФН:", fdSerialCaption, fdSerialLabel);

    registerButton = bigButton(this, QStringLiteral(":/icons/cash_reg_40"), " Регистрация/перерегистрация ККТ ");
    connect(registerButton, &QToolButton::clicked, this, &RegistrationTab53::registerDevice);
    expertButton = bigButton(this, QStringLiteral(":/icons/edit_40"), " Экспертный режим ");
    connect(expertButton, &QToolButton::clicked, this, &RegistrationTab53::editRegistration);
    auto* buttons = new QGridLayout;
    buttons->addWidget(registerButton, 0, 0);
    buttons->addWidget(expertButton, 0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch();
}

void RegistrationTab53::loadPage(DeviceParams* params)
{
    serialLabel->setText(params->serial);
    regNumberLabel->setText(params->regNumber);
    fdSerialLabel->setText(params->fdSerial);
    // Country 0 keeps the fiscal drive caption and shows the registration button. Any other
    // country relabels the third number and hides that button, while the expert button stays
    // visible.
    const bool russia = config->country == 0;
    fdSerialCaption->setText(QString::fromUtf8(russia ? "Номер ФН:" : "Идентификационный номер:"));
    registerButton->setVisible(russia);
}

void RegistrationTab53::storePage(DeviceParams*) {}

void RegistrationTab53::validate(IssueWidget* issues, const ValidationContext& ctx)
{
    const QString serial = serialLabel->text();
    const QString regNumber = regNumberLabel->text();
    const QString fdSerial = fdSerialLabel->text();
    // A missing serial is always reported. A registration number without a fiscal drive number, or
    // the reverse, is reported too. When both are empty, neither is reported.
    if (serial.isEmpty())
        addIssue(issues, serialLabel, QString::fromUtf8("Заводской номер не установлен"), 2);
    if (regNumber.isEmpty() && !fdSerial.isEmpty())
        addIssue(issues, regNumberLabel, QString::fromUtf8("Регистрационный номер не установлен"), 1);
    if (fdSerial.isEmpty() && !regNumber.isEmpty())
        addIssue(issues, fdSerialLabel, QString::fromUtf8("Номер ФН не установлен"), 1);
    // The format check runs only for country 0, and only when the serial, the registration number
    // and the organisation INN are all present. All three go to isValidRegNumber as UTF-8 C
    // strings.
    if (config->country == 0 && !serial.isEmpty() && !regNumber.isEmpty() && !ctx.orgInn.isEmpty()
        && !isValidRegNumber(regNumber.toUtf8().constData(), serial.toUtf8().constData(),
                             ctx.orgInn.toUtf8().constData()))
        addIssue(issues, regNumberLabel, QString::fromUtf8("Регистрационный номер содержит некорректное значение"), 2);
}
