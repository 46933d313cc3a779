/*
 * Builds and checks the name and taxpayer id fields that the organisation editors share, and gives
 * the taxpayer id in the form it is stored.
 */
#include "orgeditors.h"

#include "orgrules.h"
#include "widgets/messagebox.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QString>

namespace {

constexpr int NameLength = 240;
constexpr int InnLength = 12;

} // namespace

void addOrganizationFields(QWidget* parent, QFormLayout* form, QLineEdit*& nameEdit, QLineEdit*& innEdit)
{
    nameEdit = new QLineEdit(parent);
    nameEdit->setMaxLength(NameLength);
    innEdit = new QLineEdit(parent);
    innEdit->setMaxLength(InnLength);
    // Room for the 12 digits plus two more: with a '0' that is 8 pixels wide, the edit is at most
    // 112 pixels wide.
    innEdit->setMaximumWidth(QFontMetrics(innEdit->font()).horizontalAdvance(QLatin1Char('0')) * (InnLength + 2));
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Наименование:"), nameEdit);
    form->addRow(QStringLiteral("ИНН:"), innEdit);
}

bool acceptOrganizationInput(QWidget* editor, const QLineEdit* nameEdit, const QLineEdit* innEdit)
{
    const QString error = organizationInputError(nameEdit->text(), innEdit->text());
    if (error.isEmpty())
        return true;
    // The box takes the editor's title, so the refusal reads as coming from that window.
    MessageBox::critical(editor, editor->windowTitle(), error);
    return false;
}

QString storedInn(const QLineEdit* innEdit)
{
    const QString text = innEdit->text();
    return text.isNull() ? QStringLiteral("") : text;
}
