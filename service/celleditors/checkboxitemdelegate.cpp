/*
 * Paints a check box from the cell's display value and toggles the cell's check state directly, on
 * a mouse release over the indicator or on Space or Select. indicatorRect gives painting and the
 * hit test the same centred rectangle. The editor path (createEditor, setEditorData, setModelData)
 * is separate: it writes a plain bool through the edit role, while editorEvent writes Qt::Checked
 * or Qt::Unchecked through the check-state role.
 */
#include "checkboxitemdelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CheckBoxItemDelegate::CheckBoxItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect CheckBoxItemDelegate::indicatorRect(const QRect& cell)
{
    // A default button option is enough to ask the style for the indicator's size; only its width
    // and height are used.
    const QStyleOptionButton button;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button);
    // Centred by halves: a 100×30 cell at (0,0) with a 16×16 indicator gives the rectangle (42, 7,
    // 16, 16).
    return QRect(cell.left() + cell.width() / 2 - indicator.width() / 2,
                 cell.top() + cell.height() / 2 - indicator.height() / 2, indicator.width(), indicator.height());
}

void CheckBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionButton button;
    // The painted state follows the display value read as a bool, and the box is always drawn
    // enabled.
    button.state =
        QStyle::State_Enabled | (index.data(Qt::DisplayRole).toBool() ? QStyle::State_On : QStyle::State_Off);
    button.rect = indicatorRect(option.rect);
    // No widget is passed, so the drawing follows the application style only.
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &button, painter, nullptr);
}

QWidget* CheckBoxItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return new QCheckBox(parent);
}

void CheckBoxItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        box->setChecked(index.data(Qt::EditRole).toBool());
}

void CheckBoxItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        model->setData(index, box->isChecked(), Qt::EditRole);
}

void CheckBoxItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

bool CheckBoxItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    const Qt::ItemFlags flags = model->flags(index);
    // Returning false leaves the events of cells that are not checkable, or are disabled, to the
    // base delegate's handling.
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant state = index.data(Qt::CheckStateRole);
    // A cell with no check-state value has nothing to toggle.
    if (!state.isValid())
        return false;

    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a release inside the indicator toggles; a release elsewhere in the cell does not.
        toggle = indicatorRect(option.rect).contains(mouse->localPos().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle)
        return false;
    // Any state other than Checked, PartiallyChecked included, becomes Checked.
    const int next = state.toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    // The event counts as handled only when the model accepts the new state.
    return model->setData(index, next, Qt::CheckStateRole);
}
