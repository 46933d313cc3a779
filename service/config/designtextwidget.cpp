/*
 * Builds a titled group of six line edits in a monospaced font, each limited to 22 characters and
 * fixed in width, and moves their text in and out as a string list in line order.
 */
#include "designtextwidget.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

DesignTextWidget::DesignTextWidget(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* group = new QGroupBox(title, this);
    auto* lineLayout = new QVBoxLayout(group);
    lineLayout->setSpacing(0);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    // Room for the 22 characters of a printed line and one more.
    const int width = (LineLength + 1) * QFontMetrics(font).horizontalAdvance(QLatin1Char('X'));
    for (int i = 0; i < LineCount; ++i) {
        auto* edit = new QLineEdit(group);
        edit->setMaxLength(LineLength);
        edit->setFont(font);
        edit->setFixedWidth(width);
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Zero spacing, top alignment and the stretch after the loop keep the lines packed at the
        // top when the group grows.
        lineLayout->addWidget(edit, 0, Qt::AlignTop);
        edits.append(edit);
    }
    lineLayout->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 0, 0);
}

QStringList DesignTextWidget::lines() const
{
    QStringList out;
    for (const QLineEdit* edit : edits)
        out.append(edit->text());
    return out;
}

void DesignTextWidget::setLines(const QStringList& lines)
{
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(lines.value(i));
}
