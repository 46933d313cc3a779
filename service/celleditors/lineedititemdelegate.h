#pragma once

#include <QStyledItemDelegate>

class QRegularExpressionValidator;

// The shape of the text cell editors (ChoiceItemDelegate is the shape of the list ones): each
// editor class says only what differs, what the editor accepts and which value its commit
// writes. Every editor lies on the cell rectangle and reads the cell's edit value.
//
// A cell edited as one line of text. The editor starts with the edit value as text; on commit
// the editor's text goes to writeText, which decides whether and what to write.
class LineEditItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // maxLength is the longest text an editor takes; 0 leaves the line edit's own limit.
    LineEditItemDelegate(int maxLength, QObject* parent);

    // Limits typing in every editor to the pattern; called once, by the constructor. The
    // validator belongs to the delegate and serves all its editors; it only limits typing,
    // writeText decides.
    void setPattern(const QString& pattern);

    // The committed text (empty when the editor is not a line edit).
    virtual void writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const = 0;

private:
    int maxLength;
    QRegularExpressionValidator* validator = nullptr;
};
