/*
 * Drives a combo-box editor through three hooks: addItems fills it, positionOf maps the edit value
 * to a position, and valueAt maps the committed position back to a value.
 */
#include "choiceitemdelegate.h"

#include <QComboBox>

ChoiceItemDelegate::ChoiceItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* ChoiceItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* combo = new QComboBox(parent);
    addItems(combo);
    return combo;
}

void ChoiceItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A -1 from positionOf leaves the combo with no current item; the popup opens at once, so
        // editing starts on the list.
        combo->setCurrentIndex(positionOf(combo, index.data(Qt::EditRole)));
        combo->showPopup();
    }
}

void ChoiceItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // No current item means nothing was chosen, so nothing is written.
    if (!combo || combo->currentIndex() < 0)
        return;
    const QVariant value = valueAt(combo, combo->currentIndex());
    // An invalid value from valueAt keeps the cell's value.
    if (value.isValid())
        model->setData(index, value, Qt::EditRole);
}

void ChoiceItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}
