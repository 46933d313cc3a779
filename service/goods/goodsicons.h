#pragma once

// Registers the tool bar icons of the goods window (":/icons/..."); the ones it shares with
// the shift journal come from there. Safe to call more than once.
void initGoodsIcons();
