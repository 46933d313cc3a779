#pragma once

#include <QStyledItemDelegate>

// A number in a range with a fixed number of decimals, always shown with a point. Shown,
// edited and stored rounded half away from zero to those decimals (roundHalfAway), so a
// value held with more decimals is shown as it is sent. The editor takes only values of the
// range; a cell opened and left without a change writes nothing, so a value beyond the
// range or with more decimals stays as it is.
class DoubleItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    DoubleItemDelegate(double minimum, double maximum, int decimals, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    double minimum;
    double maximum;
    int decimals;
};
