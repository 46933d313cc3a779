/*
 * Edits one payment agent record through a form built from a table of ten text fields. Each field
 * row pairs a label and a length limit with the record's getter and setter, so the form, load and
 * save all walk the same order, which the Edit enum names by position. The agent type decides
 * which fields are enabled. validate checks both taxpayer numbers and only then calls save, and a
 * successful save accepts the dialog.
 */
#include "agentdialog.h"

#include "model/inncheck.h"
#include "qrpayload.h"
#include "store/bomagent.h"
#include "store/database.h"
#include "widgets/messagebox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One form row: its label, the edit's maximum length, and the record's member functions that read
// and write that text.
struct TextField {
    const char* label;
    int maxLength;
    QVariant (BomAgent::*get)() const;
    void (BomAgent::*set)(const QVariant&);
};

const TextField textFields[] = {
    {"Наименование оператора перевода:", 64, &BomAgent::name, &BomAgent::setName},
    {"ИНН оператора перевода:", 12, &BomAgent::inn, &BomAgent::setInn},
    {"Адрес оператора перевода:", 64, &BomAgent::address, &BomAgent::setAddress},
    {"Телефон оператора перевода:", 19, &BomAgent::phone, &BomAgent::setPhone},
    {"Телефон оператора по приему платежей:", 19, &BomAgent::phonePaymOp, &BomAgent::setPhonePaymOp},
    {"Телефон платежного агента:", 19, &BomAgent::phonePaymAgent, &BomAgent::setPhonePaymAgent},
    {"Операция платежного агента:", 24, &BomAgent::actionPaymAgent, &BomAgent::setActionPaymAgent},
    {"Наименование поставщика:", 64, &BomAgent::shipName, &BomAgent::setShipName},
    {"Телефон поставщика:", 19, &BomAgent::shipPhone, &BomAgent::setShipPhone},
    {"ИНН поставщика:", 12, &BomAgent::shipInn, &BomAgent::setShipInn},
};

// Positions in textFields and in edits; the enum must keep the table's order.
enum Edit { OpName, OpInn, OpAddress, OpPhone, ReceptionPhone, AgentPhone, AgentAction, ShipName, ShipPhone, ShipInn };

} // namespace

AgentDialog::AgentDialog(QWidget* parent)
    : QDialog(parent), agent(new BomAgent(velmora::db::connectionName(), this)), type(new QComboBox(this))
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    type->addItems(agentTypeNames());
    form->addRow(QStringLiteral("Вид агента:"), type);
    for (const TextField& field : textFields) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(field.maxLength);
        form->addRow(QString::fromUtf8(field.label), edit);
        edits << edit;
    }
    // Both taxpayer number edits are narrowed to twelve digit widths plus two for margins.
    for (int inn : {int(OpInn), int(ShipInn)})
        edits.at(inn)->setMaximumWidth((12 + 2) * edits.at(inn)->fontMetrics().horizontalAdvance(QLatin1Char('0')));

    auto* write = new QPushButton(QStringLiteral("Записать"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(write, &QPushButton::clicked, this, &AgentDialog::validate);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(write);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setWindowTitle(QStringLiteral("Реквизиты агента"));
    resize(640, minimumSizeHint().height());

    // After addItems the combo already shows item 0, so setting it emits no change. The explicit
    // call sets the initial enabled fields, and the signal is connected only afterwards.
    type->setCurrentIndex(0);
    onChangeAgentType(0);
    connect(type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &AgentDialog::onChangeAgentType);
}

void AgentDialog::load(qint64 id)
{
    agent->setId(id);
    if (!agent->select())
        return;
    const qint64 stored = agent->agentType().toLongLong();
    // A stored type outside the combo's items clears the selection; onChangeAgentType ignores the
    // resulting index -1, so the enabled fields stay as they were.
    type->setCurrentIndex(stored >= 0 && stored < type->count() ? int(stored) : -1);
    for (int i = 0; i < edits.size(); ++i) {
        const QVariant value = (agent->*textFields[i].get)();
        edits.at(i)->setText(value.isNull() ? QString() : value.toString());
    }
}

void AgentDialog::onChangeAgentType(int index)
{
    // Indices outside 0 to 6, such as -1 when nothing is selected, change nothing.
    if (index < 0 || index > 6)
        return;
    // Index 0 or 1 enables the operator fields and the agent operation, 2 or 3 the reception
    // phone, and 0 to 3 the agent phone; 4 to 6 leave only the supplier fields on. Index 3, for
    // example, disables the operator fields and enables both phones.
    const bool bank = index <= 1;
    const bool payment = index == 2 || index == 3;
    for (int edit : {int(OpName), int(OpInn), int(OpAddress), int(OpPhone), int(AgentAction)})
        edits.at(edit)->setEnabled(bank);
    edits.at(ReceptionPhone)->setEnabled(payment);
    edits.at(AgentPhone)->setEnabled(bank || payment);
    for (int edit : {int(ShipName), int(ShipPhone), int(ShipInn)})
        edits.at(edit)->setEnabled(true);
}

void AgentDialog::validate()
{
    // The operator's number is checked first; the first failure shows its message and nothing is
    // saved.
    if (!checkInnRu(edits.at(OpInn)->text().toUtf8().constData(), true)) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Некорректный ИНН оператора перевода"));
        return;
    }
    if (!checkInnRu(edits.at(ShipInn)->text().toUtf8().constData(), true)) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Некорректный ИНН поставщика"));
        return;
    }
    save();
}

void AgentDialog::save()
{
    // With nothing selected, -1 is written as the type; disabled edits still write their texts.
    agent->setAgentType(type->currentIndex());
    for (int i = 0; i < edits.size(); ++i)
        (agent->*textFields[i].set)(edits.at(i)->text());
    agent->setModified(true);
    agent->save();
    // Only a record that ended Synced counts as stored; accepting it lets the caller reload its
    // table.
    if (agent->state == PerObject::Synced) {
        MessageBox::information(this, windowTitle(), QStringLiteral("Агент добавлен успешно."));
        accept();
    } else {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка базы данных"));
    }
}
