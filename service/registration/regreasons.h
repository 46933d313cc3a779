#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

// What the registration parameters page offers for a device in a given state.
struct ReasonChoice {
    // What happens to the reasons-of-change field.
    enum ExtField { ExtUnchanged, ExtHidden, ExtShown };

    QList<int> reasons;          // RegReason codes, in list order; empty: nothing to choose
    bool numberEditable = false; // only a first registration takes a new registration number
    ExtField extField = ExtUnchanged;
};

// The reasons a device can be (re-)registered for, from its state flags (devContext).
ReasonChoice reasonChoice(quint16 devContext);

// One reason for a change of registration data: a bit of reg_reason_ext.
struct ExtReason {
    int bit;
    QString text;
    QString toolTip;
};

// The 21 reasons in the order the dialog lists them; bits 15, 16 and 22 to 30 have none.
const QVector<ExtReason>& extReasons();
// The pairs of list positions that exclude each other (a mode is left or entered, not both).
const QVector<QPair<int, int>>& exclusiveExtReasons();
// The bits of all listed reasons.
quint32 knownExtReasonBits();
// The listed reasons of `bits` as their numbers counted from 1, comma-separated in list
// order ("1,32" for bits 0 and 31); empty when none is set.
QString extReasonsText(quint32 bits);
