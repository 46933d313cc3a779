/*
 * Gives the payment kind names per country in bit order. The Russian list has five entries and the
 * Kazakh list four.
 */
#include "bompayment.h"

QStringList BomPaymentRu::names() const
{
    return {QString::fromUtf8("Наличными"), QString::fromUtf8("Безналичными"),
            QString::fromUtf8("Последующ.оплата (кредит)"), QString::fromUtf8("Предварит.оплата (аванс)"),
            QString::fromUtf8("Иная форма оплаты")};
}

QStringList BomPaymentKz::names() const
{
    return {QString::fromUtf8("Наличными"), QString::fromUtf8("Картой"), QString::fromUtf8("Кредит"),
            QString::fromUtf8("Тарой")};
}
