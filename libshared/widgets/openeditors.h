#pragma once

class QWidget;

// Commits the value of every cell editor still open in the item views under root and
// closes the editor, as leaving the cell would. Tool-bar actions take no focus, so a
// window whose actions read its tables calls this first; otherwise the text typed into
// the cell is lost and the old value is used. Meant for views that show no index widgets.
void commitOpenEditors(QWidget* root);
