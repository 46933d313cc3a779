#pragma once

// Taxpayer-number check digits. Both take a NUL-terminated ASCII text without blanks; an
// empty text passes only when the caller allows it. The integration library links these
// two alone, so this file depends on nothing else of the model.

// Russian INN: 10 digits (organisation) or 12 digits (person).
bool checkInnRu(const char* number, bool allowEmpty);
// Kazakh IIN/BIN: 12 digits, the last one a check digit with a second weighting pass.
bool checkInnKz(const char* number, bool allowEmpty);
