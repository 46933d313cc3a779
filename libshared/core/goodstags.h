#pragma once

#include <QtGlobal>

// Main-table tags of the device's goods interface: the fields of one goods item and the
// envelope of the goods requests (commands 401 to 403).
namespace goodstags {

enum : quint16 {
    TagGoodsCount = 5,
    TagResponse = 8,
    TagDeptId = 36,
    TagPrice = 37,
    TagIntcode = 40,
    TagName = 41,
    TagItemAttr = 118,
    TagItemAttrExt = 119,
    TagGoodsId = 129,
    TagItem = 130,
    TagRange = 131,
    TagList = 132,
    TagBarcode = 133,
    TagUnit = 134,
    TagDeleteBefore = 136,
    TagExcise = 137,
    TagUnitId = 142,
    TagCountry = 143,
};

} // namespace goodstags
