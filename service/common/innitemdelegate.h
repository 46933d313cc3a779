/*
 * Declares a line-edit delegate for taxpayer numbers of 10 or 12 digits, checked against both
 * countries' rules.
 */
#pragma once

#include <QStyledItemDelegate>

class QRegularExpressionValidator;

// A taxpayer number; written when the Russian INN or the Kazakh IIN/BIN check accepts it.
class InnItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit InnItemDelegate(bool allowEmpty, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // Passed to both checks; decides whether an empty text may be written.
    bool allowEmpty;
    // Has the delegate as its QObject parent and is handed to every editor the delegate creates.
    QRegularExpressionValidator* validator;
};
