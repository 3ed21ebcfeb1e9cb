#pragma once
// Starting the program with the desktop session: an XDG autostart entry,
// "dorvel-calendar.desktop" in the "autostart" folder of the user's
// configuration directory ($XDG_CONFIG_HOME, else ~/.config).

#include <QString>

namespace platform {

// The entry's path.
QString AutostartEntryPath();

// Whether the session starts the given executable: the entry exists, is not
// hidden or switched off, and its command is that executable.
bool IsAutostartEnabled(const QString& executable);

// Writes the entry for the executable (enabled) or removes it (disabled).
// Returns false with a message in error when the file cannot be written or
// removed, or when the path cannot be written into an entry.
bool SetAutostartEnabled(bool enabled, const QString& executable, QString* error = nullptr);

// The Exec value that starts the executable: the path in double quotes, with
// the characters the desktop entry format reserves escaped.
QString AutostartExecValue(const QString& executable);

} // namespace platform
