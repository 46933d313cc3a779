#pragma once

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QModelIndex>
#include <QStyleOptionViewItem>
#include <QValidator>

// The few steps that the text and list cell editors share.
namespace itemdelegates {

inline QLineEdit* createLineEdit(QWidget* parent, const QValidator* validator, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    if (validator)
        edit->setValidator(validator);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// The editor's text becomes the cell's edit value as text.
inline void setLineEditData(QWidget* editor, const QModelIndex& index)
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

inline QString lineEditText(QWidget* editor)
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    return edit ? edit->text() : QString();
}

// The list opens as soon as editing starts.
inline void selectAndPopUp(QWidget* editor, int currentIndex)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(currentIndex);
        combo->showPopup();
    }
}

// The current item of a list editor, -1 when none is current.
inline int currentIndex(QWidget* editor)
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    return combo ? combo->currentIndex() : -1;
}

} // namespace itemdelegates
