#pragma once

class QWidget;

// Commits the value of every cell editor still open in the item views under root and
// closes the editor, as leaving the cell would. Meant for views that show no index widgets.
// Windows do not call this themselves: their actions go through a CommitGate
// (commitgate.h), which calls it before every action and before the window closes.
void commitOpenEditors(QWidget* root);
