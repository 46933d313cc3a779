#pragma once

#include <QStyledItemDelegate>

class QRegularExpressionValidator;

// A GS1 barcode; only a code with a correct check digit is written.
class BarcodeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // maxLength is at most 14.
    BarcodeItemDelegate(int maxLength, bool allowEmpty, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    bool allowEmpty;
    int maxLength;
    QRegularExpressionValidator* validator;
};
