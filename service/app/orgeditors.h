#pragma once

#include <QString>

class QFormLayout;
class QLineEdit;
class QWidget;

// The two fields both organisation editors show, with their limits: a name of up to 240
// characters and a taxpayer id of up to 12, its edit about as wide as its longest value.
void addOrganizationFields(QWidget* parent, QFormLayout* form, QLineEdit*& nameEdit, QLineEdit*& innEdit);
// The input check with its refusal shown in a critical box; true when the input may be stored.
bool acceptOrganizationInput(QWidget* editor, const QLineEdit* nameEdit, const QLineEdit* innEdit);
// The taxpayer id as stored: the column takes no null, so an empty edit is an empty text.
QString storedInn(const QLineEdit* innEdit);
