/*
 * Declares a delegate that maps unsigned codes to display names, both for editing and for showing
 * a cell.
 */
#pragma once

#include <QStyledItemDelegate>
#include <QMap>
#include <QString>

// A list of named codes; the model keeps the code.
class ComboBoxMapItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxMapItemDelegate(const QMap<uint, QString>& items, QObject* parent = nullptr);
    // Without a map the editor is empty and every cell displays as an empty text.
    explicit ComboBoxMapItemDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    // Keyed by the code stored in the model; the value is the text shown for it.
    QMap<uint, QString> items;
};
