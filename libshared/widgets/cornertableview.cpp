/*
 * Takes over the table's corner button. The constructor cuts its select-all connection and links
 * it to a toggle, and onCornerButtonClicked() flips the state and emits it. The event filter
 * paints the button as a header section that carries a check-box image of that state.
 * checkBoxPixmap() draws that image with the application style, and it also supplies the
 * row-header check boxes of the proxy model.
 */
#include "cornertableview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStylePainter>

CornerTableView::CornerTableView(QWidget* parent)
    : QTableView(parent), state(false), cornerButton(findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
{
    if (!cornerButton)
        return;
    // The table selects every cell on a corner click; that is replaced by the check box.
    cornerButton->disconnect(SIGNAL(clicked()));
    cornerButton->disconnect(SIGNAL(clicked(bool)));
    connect(cornerButton, &QAbstractButton::clicked, this, &CornerTableView::onCornerButtonClicked);
    cornerButton->setToolTip(QStringLiteral("Выбрать всё/Отменить выбор"));
    cornerButton->setIcon(QIcon(checkBoxPixmap(state)));
    cornerButton->installEventFilter(this);

    // The vertical header is widened to at least the width of one section holding the icon, so the
    // row headers have room for the check-box pixmap.
    QStyleOptionHeader option;
    option.initFrom(this);
    option.icon = cornerButton->icon();
    const QSize section = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    verticalHeader()->setMinimumWidth(section.width());
}

void CornerTableView::onCornerButtonClicked()
{
    state = !state;
    // update() only schedules a repaint, which the event filter then draws with the new state.
    if (cornerButton)
        cornerButton->update();
    emit cornerStateChanged(state);
}

bool CornerTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (cornerButton && watched == cornerButton && event->type() == QEvent::Paint) {
        QStyleOptionHeader option;
        option.initFrom(cornerButton);
        QStyle::State flags = QStyle::State_None;
        if (cornerButton->isEnabled())
            flags |= QStyle::State_Enabled;
        if (cornerButton->isActiveWindow())
            flags |= QStyle::State_Active;
        if (cornerButton->isDown())
            flags |= QStyle::State_Sunken;
        option.state = flags;
        option.rect = cornerButton->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.icon = QIcon(checkBoxPixmap(state));
        QStylePainter painter(cornerButton);
        painter.drawControl(QStyle::CE_Header, option);
        // Returning true stops the button's own painting, which would otherwise draw over the
        // check box.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

QPixmap CornerTableView::checkBoxPixmap(bool checked)
{
    QStyle* style = QApplication::style();
    QStyleOptionButton option;
    // The indicator rectangle is requested with a default option, so its size comes from the style
    // alone. A style that reports an empty rectangle yields a null pixmap.
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, nullptr);
    if (indicator.isEmpty())
        return QPixmap();
    QPixmap pixmap(indicator.size());
    pixmap.fill(Qt::transparent);
    option.rect = QRect(QPoint(0, 0), indicator.size());
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QPainter painter(&pixmap);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, nullptr);
    return pixmap;
}
