/*
 * Declares the tax-code cell delegate. It owns the device configuration it reads tax-system names
 * from and keeps the offered names and their codes in two parallel lists.
 */
#pragma once

#include <QStyledItemDelegate>
#include <QList>
#include <QStringList>
#include <memory>

class BomConfig;

// One of the tax systems the device is registered for, or none.
class TaxcodeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TaxcodeItemDelegate(int major, int minor, int build, int country, int ffdVersion,
                        quint8 taxSystems, QObject* parent = nullptr);
    // The destructor is defined in the source file, where BomConfig is complete, as
    // std::unique_ptr needs for a forward-declared type.
    ~TaxcodeItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    std::unique_ptr<BomConfig> config;
    // Position 0 is always "НЕ УСТАНОВЛЕНО".
    QStringList names;
    // Each code matches the name at the same position; 0 pairs with "НЕ УСТАНОВЛЕНО", and every
    // other code is a single bit.
    QList<int> codes;
};
