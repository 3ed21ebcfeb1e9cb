#pragma once
// The small settings files beside the program (their names are in
// program_files.h). Each line has a fixed meaning by position; there are no
// sections or keys despite the ".ini". Every function but ReadSiteBase takes
// the file's full path.

#include <QByteArray>
#include <QString>

#include <optional>

class QSize;

namespace settings {

// data\FormSize.ini: note page, then the window's width, height, left and top.
struct FormSizeValues {
    int NotePage = 1;
    int Width = 750;
    int Height = 500;
    int Left = 0;
    int Top = 0;

    // The values a new file gets: centred on a screen of the given size.
    static FormSizeValues Defaults(const QSize& screen);
};

// Reads the file. nullopt-like: returns false when the file does not exist. A short
// file or a line that is not an integer keeps the default of that value.
bool ReadFormSize(const QString& path, const FormSizeValues& defaults, FormSizeValues& out);
bool WriteFormSize(const QString& path, const FormSizeValues& values);

// data\configSetBg.ini: one integer; above 0 means ask before applying a wallpaper.
// Returns false when the file does not exist. Empty or garbled content reads as
// "ask" (true), the safe choice.
bool ReadAskBeforeApply(const QString& path, bool& ask);
// Writes "1" or "0". On failure returns false with the reason in `error`.
bool WriteAskBeforeApply(const QString& path, bool ask, QString* error = nullptr);

// data\site.ini: the base address of the maker's site on its first line, read
// by the web panel and by the help and feedback pages alike. An address without
// a scheme is taken as http; a usable one is an http or https address with a
// host and without a query or fragment (trailing slashes do not matter).
// The first line, trimmed; empty when the file or the line is missing.
QString ReadSiteIni(const QString& path);
// ReadSiteIni of the program directory's data\site.ini: the one read of the
// base address for all its users.
QString ReadSiteBase();
// The page at `page` (for example "/help4/rili1.htm") under the base address:
// the base's own path, without trailing slashes, followed by `page`. Empty when
// the base is not usable.
QString SitePageAddress(const QString& base, const QString& page);

// data\holidays.ini, the user's 休/班 days: the file's bytes, to be parsed by
// the lunar engine. nullopt when the file is missing, cannot be read or holds
// more than maxBytes. The other small files the user may edit by hand
// (options.ini, anniversaries.ini) are read by it too.
std::optional<QByteArray> ReadHolidaysFile(const QString& path, qsizetype maxBytes);

// Replaces the file with the bytes through a temporary file beside it, renamed
// over it once complete: a failed write leaves the old file whole. On failure
// returns false with the reason in `error`.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace settings
