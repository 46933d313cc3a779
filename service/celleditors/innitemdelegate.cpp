#include "innitemdelegate.h"

#include "model/inncheck.h"

InnItemDelegate::InnItemDelegate(bool allowEmpty, QObject* parent)
    : LineEditItemDelegate(12, parent), allowEmpty(allowEmpty)
{
    setPattern(QStringLiteral("^\\d{10}$|^\\d{12}$"));
}

void InnItemDelegate::writeText(QAbstractItemModel* model, const QModelIndex& index, const QString& text) const
{
    // Either country's rule: the tables do not know which country the number is of.
    const QByteArray latin = text.toLatin1();
    if (checkInnRu(latin.constData(), allowEmpty) || checkInnKz(latin.constData(), allowEmpty))
        model->setData(index, text, Qt::EditRole);
}
