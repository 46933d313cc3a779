#pragma once

#include <QStyledItemDelegate>
#include <QVariant>

class QComboBox;

// The shape of the list cell editors (LineEditItemDelegate is the shape of the text ones): each
// editor class says only what differs, what the list holds and which value its commit writes.
// Every editor lies on the cell rectangle and reads the cell's edit value.
//
// A cell chosen from a list. The list opens as soon as editing starts, on the position that
// positionOf finds for the edit value. A list closed without a current item writes nothing:
// the cell keeps its value.
class ChoiceItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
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
