#pragma once

// Registers the icons several windows share (":/icons/delete_table"); safe to call more
// than once.
void initCommonIcons();
