#pragma once
// Whole files: read in one piece, and replaced only once the new content is
// complete, through a temporary file beside the target renamed over it, so a
// failed write never leaves half a file.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace wallpaper {

// The whole file, or a throw naming it.
QByteArray ReadWholeFile(const QString& path);

// Replaces the file with the bytes through a temporary file. Throws on failure.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

// Closes the temporary file `part` and renames it over `path` when it was
// written completely; otherwise removes it. Throws on failure.
void CommitPart(QFile& part, const QString& partPath, const QString& path, bool written);

} // namespace wallpaper
