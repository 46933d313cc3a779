#pragma once

#include <QtGlobal>

// Main-table tags of the marking-notification exchange (commands 107, 108, 408-410).
namespace NotificationTag {
enum : quint16 {
    Position = 46,          // u16, request 409
    Unconfirmed = 144,      // u16 unconf_notifications
    FirstUnconfirmed = 145, // u32 first_unconf_notify
    Exported = 146,         // u16 exported_notifications
    FirstExported = 147,    // u32 first_exported_notify
    Action = 148,           // u8 notify_action
    Size = 149,             // u16 notify_size
    Data = 150,             // bytes notify_data
    Crc16 = 151,            // u16 crc16
};
}
