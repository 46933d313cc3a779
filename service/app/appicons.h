#pragma once

// Makes the icons of the main windows available; the library is static, so its resources
// are registered by hand. Safe to call more than once.
void initAppIcons();
