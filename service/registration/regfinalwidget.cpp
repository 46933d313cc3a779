/*
 * Renders the summary page as HTML in a read-only text view, built from two tables: the
 * organisation data kept by setData and the parameters kept by setSummary. Each of these calls
 * rebuilds its own table and redraws both. The Registration button runs validate, which checks the
 * number against the stored serial and INN and emits start only when the check passes. The Back
 * button emits prev at once.
 */
#include "regfinalwidget.h"

#include "common/checks.h"
#include "model/bomconfigfactory.h"
#include "model/deviceparams.h"
#include "regsummary.h"
#include "regvocabulary.h"
#include "widgets/messagebox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString table(const QStringList& rows)
{
    QStringList lines;
    lines << QStringLiteral("<table>") << rows << QStringLiteral("</table>");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

RegFinalWidget::RegFinalWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QWidget(parent),
      config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion)),
      text(new QTextEdit(this))
{
    text->setReadOnly(true);
    auto* back = new QPushButton(QStringLiteral("Назад"), this);
    back->setDefault(true);
    connect(back, &QPushButton::clicked, this, &RegFinalWidget::prev);
    auto* go = new QPushButton(QStringLiteral("Регистрация"), this);
    connect(go, &QPushButton::clicked, this, &RegFinalWidget::validate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(go);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

RegFinalWidget::~RegFinalWidget() = default;

void RegFinalWidget::setData(DeviceParams* stored)
{
    // With no stored configuration, the serial is empty.
    serial = stored ? stored->serial : QString();
    inn = organisationInn(stored);
    QStringList rows{tableRow(QStringLiteral("Заводской номер"), serial)};
    const QStringList captions = summaryCaptions();
    const QStringList values = organisationValues(stored);
    for (int i = 0; i < captions.size(); ++i)
        rows << tableRow(captions.at(i), values.value(i));
    organisationTable = table(rows);
    render();
}

void RegFinalWidget::setSummary(uint fdMode, uint fdExtMode, uint taxcode, uint userNumber, uint agents, uint regReason,
                                uint regReasonExt, const QString& regNumber, const QString& responsible)
{
    summary.fdMode = fdMode;
    summary.fdExtMode = fdExtMode;
    summary.taxcode = taxcode;
    summary.userNumber = userNumber;
    summary.agents = agents;
    summary.regReason = regReason;
    summary.regReasonExt = regReasonExt;
    number = regNumber;

    // The device byte is translated to mode bits first, because the model's names follow mode-bit
    // order, not the byte's layout.
    const quint8 modes = config->fdExtMode->fromDevice(quint8(fdExtMode));
    parametersTable = table({
        tableRow(QStringLiteral("Режимы работы"), joinedNames(namesOfBits(workModeNames(), fdMode))),
        tableRow(QStringLiteral("Расширенные режимы"), joinedNames(namesOfBits(config->fdExtMode->names(), modes))),
        tableRow(QStringLiteral("СНО"), joinedNames(namesOfBits(taxSystemNames(), taxcode))),
        tableRow(QStringLiteral("Признаки агента"), joinedNames(namesOfBits(agentTypeNames(), agents))),
        tableRow(QStringLiteral("Ответственный"), responsible),
        tableRow(QStringLiteral("Регистрационный номер"), regNumber),
    });
    render();
}

void RegFinalWidget::render()
{
    QString html = organisationTable;
    // Before the first setSummary, only the organisation table is shown.
    if (!parametersTable.isEmpty())
        html += QLatin1Char('\n') + parametersTable;
    text->setHtml(html);
}

void RegFinalWidget::validate()
{
    // The UTF-8 temporaries live until the end of the full expression, so the three pointers stay
    // valid for the call.
    if (!isValidRegNumber(number.toUtf8().constData(), serial.toUtf8().constData(), inn.toUtf8().constData())) {
        // On failure, start is not emitted and the page stays as it is.
        MessageBox::critical(this, window()->windowTitle(), QStringLiteral("Ошибка в регистрационном номере ККТ"));
        return;
    }
    emit start();
}
