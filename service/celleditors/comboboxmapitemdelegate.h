/*
 * Declares a list editor over a code-to-name map whose stored value is the code itself.
 */
#pragma once

#include "choiceitemdelegate.h"

#include <QMap>
#include <QString>

// A list of named codes; the model keeps the code.
class ComboBoxMapItemDelegate : public ChoiceItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxMapItemDelegate(const QMap<uint, QString>& items, QObject* parent = nullptr);
    explicit ComboBoxMapItemDelegate(QObject* parent = nullptr);

    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void addItems(QComboBox* combo) const override;
    int positionOf(const QComboBox* combo, const QVariant& value) const override;
    QVariant valueAt(const QComboBox* combo, int position) const override;

private:
    // The key order decides the list order, and each code appears once.
    QMap<uint, QString> items;
};
