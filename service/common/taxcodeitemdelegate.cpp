/*
 * Offers as choices "НЕ УСТАНОВЛЕНО" plus those tax systems that are both set in the device's mask
 * and in kOfferedTaxSystems, each as a single-bit code. The names and codes lists are built once
 * in the constructor and kept parallel, so one position indexes both. Editors, commits and display
 * all go through that pair.
 */
#include "taxcodeitemdelegate.h"

#include "bomconfig.h"
#include "itemdelegatesupport.h"

#include <QComboBox>

namespace {
// Bit 3 (ЕНВД / ЕЗН) is never offered for a department.
constexpr quint8 kOfferedTaxSystems = 0x37;
} // namespace

TaxcodeItemDelegate::TaxcodeItemDelegate(int major, int minor, int build, int country,
                                         int ffdVersion, quint8 taxSystems, QObject* parent)
    : QStyledItemDelegate(parent),
      config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    names << QStringLiteral("НЕ УСТАНОВЛЕНО");
    codes << 0;
    const int count = config->taxcode->count();
    // Only bits below both the config's tax-code count and 8 are checked. With taxSystems 0x09,
    // bit 0 gives code 1 and bit 3 is dropped by the mask, so codes are {0, 1}. The mask also
    // leaves out bits 6 and 7.
    for (int bit = 0; bit < count && bit < 8; ++bit) {
        const int code = 1 << bit;
        if ((taxSystems & code) && (kOfferedTaxSystems & code)) {
            names << config->taxcode->name(uint(bit));
            codes << code;
        }
    }
}

TaxcodeItemDelegate::~TaxcodeItemDelegate() = default;

QWidget* TaxcodeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* combo = new QComboBox(parent);
    combo->addItems(names);
    return combo;
}

void TaxcodeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A value missing from codes gives indexOf -1, which qMax turns into position 0, "НЕ
    // УСТАНОВЛЕНО".
    itemdelegates::selectAndPopUp(editor, qMax(0, codes.indexOf(index.data(Qt::EditRole).toInt())));
}

void TaxcodeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
    const int position = itemdelegates::currentIndex(editor);
    // A position outside the list writes nothing, and the cell keeps its value.
    if (position >= 0 && position < codes.size())
        model->setData(index, codes.at(position), Qt::EditRole);
}

void TaxcodeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    Q_UNUSED(index)
    editor->setGeometry(option.rect);
}

QString TaxcodeItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    Q_UNUSED(locale)
    return names.at(qMax(0, codes.indexOf(value.toInt())));
}
