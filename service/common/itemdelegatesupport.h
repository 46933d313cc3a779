#pragma once

#include <QStyledItemDelegate>
#include <QVariant>

class QComboBox;
class QRegularExpressionValidator;

// The two shapes of the text and list cell editors. Each editor class says only what differs:
// what the editor accepts and which value its commit writes. Every editor lies on the cell
// rectangle and reads the cell's edit value.

// A cell edited as one line of text. The editor starts with the edit value as text; on commit
// the editor's text goes to writeText, which decides whether and what to write.
class LineEditItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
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
    virtual void writeText(QAbstractItemModel* model, const QModelIndex& index,
                           const QString& text) const = 0;

private:
    int maxLength;
    QRegularExpressionValidator* validator = nullptr;
};

// A cell chosen from a list. The list opens as soon as editing starts, on the position that
// positionOf finds for the edit value. A list closed without a current item writes nothing:
// the cell keeps its value.
class ChoiceItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    explicit ChoiceItemDelegate(QObject* parent);

    // Fills a new editor.
    virtual void addItems(QComboBox* combo) const = 0;
    // The position that the edit value names in the filled list, -1 for none.
    virtual int positionOf(const QComboBox* combo, const QVariant& value) const = 0;
    // The value written for the current position (never -1); an invalid one writes nothing.
    virtual QVariant valueAt(const QComboBox* combo, int position) const = 0;
};
