#pragma once

#include <QString>
#include <QStringList>

// The rules the organisation editors and the organisations list share, kept apart from the
// windows so that they can be checked without one.

// The refusal text of the organisation editors' input check, or an empty text when the
// name and taxpayer id may be stored. The name is taken as typed (blanks count); the
// taxpayer id passes under the Russian or the Kazakh rule, and empty.
QString organizationInputError(const QString& name, const QString& inn);

// The question asked before an organisation card is deleted, naming at most five of the
// factory numbers of its devices and counting the rest.
QString organizationRemovalQuestion(const QString& name, const QString& inn, const QStringList& deviceSerials);
