#pragma once

#include "pageissue.h"

#include <QString>

// The marked-goods template as the marking page checks it.
struct GoodsTemplate {
    QString name;
    QString code;
    QString barcode;
    int deptPosition = -1; // position in the department list, -1 none
    int subject = -1;      // item subject, -1 none
    int basis = 0;         // basis code
};

// The basis ("Основание") of an item subject. Builds above 74 keep the position of the
// basis list (0 "Не установлено", 1 "Маркировка"). Older builds keep the sub-kinds of the
// subjects 15 (codes 1 to 25) and 16 (26 to 31) there; every other subject has none.
int basisCode(int build, int subject, int position);
// The list position of a basis code; -1 when the code has none.
int basisPosition(int build, int subject, int code);

// The template's problems, each on the template as a whole (target 0).
PageIssues goodsTemplateIssues(const GoodsTemplate& goods, int build);

// True when the template record keeps a barcode text whole: empty, or digits only and no
// more than the 14 the record packs.
bool packableBarcode(const QString& text);
