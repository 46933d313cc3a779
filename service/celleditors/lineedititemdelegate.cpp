/*
 * Builds a line-edit editor with the delegate's shared validator and length limit, fills it from
 * the edit value, and hands the committed text to the subclass's writeText.
 */
#include "lineedititemdelegate.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

LineEditItemDelegate::LineEditItemDelegate(int maxLength, QObject* parent)
    : QStyledItemDelegate(parent), maxLength(maxLength)
{
}

void LineEditItemDelegate::setPattern(const QString& pattern)
{
    // Parented to the delegate, so it lives as long as the delegate and every editor shares it.
    validator = new QRegularExpressionValidator(QRegularExpression(pattern), this);
}

QWidget* LineEditItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* edit = new QLineEdit(parent);
    // Without setPattern no validator is set, and any text can be typed.
    if (validator)
        edit->setValidator(validator);
    // A value of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

void LineEditItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void LineEditItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // writeText is called on every commit, even when the text is unchanged; an editor that is not
    // a line edit passes empty text.
    writeText(model, index, edit ? edit->text() : QString());
}

void LineEditItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}
