#pragma once

#include "goodsexchange/goodstable.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The checks of the goods table: the full check of every row before an export, and the
// row guard that tests an edited row once more before the cursor leaves it.
namespace goods {

// Issue levels of the findings.
constexpr int LevelWarning = 2;
constexpr int LevelCritical = 3;
// The largest price or excise a device takes.
constexpr double MaxAmount = 42000000;
// The most bytes a text of a goods item can take on the device (a 16-bit length).
constexpr int MaxDeviceTextBytes = 0xFFFF;

struct CheckContext {
    int build = 0;            // firmware build
    int departmentCount = 0;  // the largest valid department number
    bool exciseRules = false; // the model has the excise column
    bool exciseMode = false;  // the fiscal drive sells excisable goods
    // The barcodes that two or more stored rows of the device share (repeatedBarcodes()),
    // looked up once per check rather than once per row.
    QSet<QString> repeatedBarcodes;
};

struct Finding {
    QString field; // the column the finding points at
    QString message;
    int level = LevelCritical;
};

// A code the item-subject editor offers: subject 1 to 19, or subject * 100 + sub-kind; below
// build 75 subjects 15 and 16 only with their own sub-kinds (1 to 25, 26 to 31).
bool isValidItemSubject(quint32 code, int build);

// Every finding of the full check of one row, in rule order; `number` is the row's number
// in the messages ("%1. "). A name longer than 84 characters is a warning, and critical
// when its device text is longer than a goods item can carry.
QList<Finding> checkRow(const GoodsRow& row, int number, const CheckContext& context);
// The first finding of the row guard, which tests the internal code first, knows no upper
// bound of the excise and has no warnings.
std::optional<Finding> guardRow(const GoodsRow& row, const CheckContext& context);

} // namespace goods
