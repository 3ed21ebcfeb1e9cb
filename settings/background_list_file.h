#pragma once
// Data\BGPicList.ini, the background picture list: the current background's
// file name on line 1, then one list entry per line, each a file name in the
// picture folder; GBK, lines ended by CR LF. The functions take the file's full
// path.

#include <QString>
#include <QStringList>

namespace settings {

// A list entry must be a bare file name in the picture folder: not empty, no
// folder separator, not "." or "..", no drive letter or control character.
bool IsBareFileName(const QString& name);

// Reads the list file: nullopt-like false when it is missing; a file that exists
// but cannot be read throws. Line 1 that is not a bare name, or not valid GBK,
// reads as the default background; other such lines are left out, so they are
// never opened and never keep the list from being written again.
bool ReadBackgroundListFile(const QString& path, QStringList& lines);

// Writes the whole list file: the current name, then the entries. Throws when
// the file cannot be written (a name GBK cannot hold included).
void WriteBackgroundListFile(const QString& path, const QString& current, const QStringList& entries);

// The list file with the default background as current background and only entry.
void WriteDefaultBackgroundList(const QString& path);

} // namespace settings
