/*
 * Declares a list-of-texts editor that maps the model value to a list position through an offset.
 */
#pragma once

#include "choiceitemdelegate.h"

#include <QStringList>

// A list of texts; the model keeps the chosen position plus an offset.
class ComboBoxItemDelegate : public ChoiceItemDelegate
{
    Q_OBJECT

public:
    // showText makes the cell show the item text instead of the stored number.
    ComboBoxItemDelegate(const QStringList& items, int offset, bool showText, QObject* parent = nullptr);
    explicit ComboBoxItemDelegate(QObject* parent = nullptr);

    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void addItems(QComboBox* combo) const override;
    int positionOf(const QComboBox* combo, const QVariant& value) const override;
    QVariant valueAt(const QComboBox* combo, int position) const override;

private:
    QStringList items;
    // Added to a position to give the stored value.
    int offset;
    bool showText;
};
