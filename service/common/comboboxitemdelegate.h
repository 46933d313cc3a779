/*
 * Declares a delegate whose combo box lists fixed texts and whose cell stores the chosen index
 * shifted by an offset.
 */
#pragma once

#include <QStyledItemDelegate>
#include <QStringList>

// A list of texts; the model keeps the chosen position plus an offset.
class ComboBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ComboBoxItemDelegate(const QStringList& items, int offset, bool showText,
                         QObject* parent = nullptr);
    // Without items the editor is an empty list and showText is off, so cells show their raw
    // numbers.
    explicit ComboBoxItemDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    QStringList items;
    // Added to the row when writing and subtracted when reading; with 1 the first item is stored
    // as 1.
    int offset;
    bool showText;
};
