/*
 * Lays out a plain-text label and an icon label in a row with no margins. The icon stays hidden
 * until a pixmap is set, and a left-button press anywhere on the widget emits clicked.
 */
#include "iconlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

IconLabel::IconLabel(int iconPosition, QWidget* parent)
    : QWidget(parent), label(new QLabel(this)), icon(new QLabel(this))
{
    label->setTextFormat(Qt::PlainText);
    icon->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (iconPosition == 1) {
        layout->addWidget(icon);
        layout->addWidget(label, 1);
    } else {
        layout->addWidget(label, 1);
        layout->addWidget(icon);
    }
}

void IconLabel::setText(const QString& text)
{
    label->setText(text);
}

QString IconLabel::text() const
{
    return label->text();
}

void IconLabel::setIcon(const QPixmap& pixmap)
{
    icon->setPixmap(pixmap);
    icon->setVisible(true);
}

bool IconLabel::hasIcon() const
{
    // isHidden reflects only an explicit hide, so this returns true once setIcon has run, even
    // before the widget itself is shown.
    return !icon->isHidden();
}

void IconLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
