#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

// The item-subject and quantity-measure classifiers of goods records.

// Subjects 0 to 19; empty for others.
QString itemSubjectName(quint8 subject);
// Sub-kinds of non-operating income (subject 15), 1 to 25.
QString nonOperatingIncomeName(quint8 kind);
// Sub-kinds of insurance contributions (subject 16), 26 to 31.
QString insuranceContributionName(quint8 kind);
// Display text of a subject code on a device of that build: builds up to 74 encode
// sub-kinds as subject * 100 + kind, later builds mark marked goods with a sub-code of 1.
QString itemSubjectText(int build, quint32 code);
// Every code a device of that build accepts, with its text.
QMap<int, QString> itemSubjects(int build);

QMap<int, QString> measureUnits();
// "-" for a code outside the table.
QString measureUnitName(qint16 code);
// The first exact (case-sensitive) match; 0 ("шт.") when none.
int measureUnitCode(const QString& name);
