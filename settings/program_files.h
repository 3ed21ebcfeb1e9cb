#pragma once
// The files and folders of the program directory, as relative paths spelled
// with "\" the way the program has always named them. Letter case does not
// matter: platform::ResolvePath finds "data\" in a folder named "Data". Every
// such name of the program is here.

#include <QString>

namespace settings {

inline constexpr QLatin1String NoteDatabase{"Data\\UserData.mdb"};

// The settings files (settings_files.h) and the background list
// (background_list_file.h).
inline constexpr QLatin1String FormSizeFile{"data\\FormSize.ini"};
inline constexpr QLatin1String ConfigSetBgFile{"data\\configSetBg.ini"};
inline constexpr QLatin1String SiteFile{"data\\site.ini"};
inline constexpr QLatin1String HolidaysFile{"data\\holidays.ini"};
inline constexpr QLatin1String BackgroundListFile{"Data\\BGPicList.ini"};
// The user's choices (options_file.h).
inline constexpr QLatin1String OptionsFile{"Data\\options.ini"};
// The user's own dates and the reminders shown of them (anniversaries_file.h).
inline constexpr QLatin1String AnniversariesFile{"Data\\anniversaries.ini"};
inline constexpr QLatin1String RemindedFile{"Data\\reminded.ini"};
// The sync's server, user and collection (sync/sync_account.h); never a password.
inline constexpr QLatin1String SyncFile{"Data\\sync.ini"};

// The background pictures and the wallpaper's work files, and the background
// a new list starts with.
inline constexpr QLatin1String PictureFolder{"source\\DeskTopBG\\"};
inline constexpr QLatin1String DefaultBackground{"A1.bmp"};

// The wallpaper composer's work files, by their names in the picture folder:
// the note's image, the composition and its JPEG. The desktop is pointed at
// "Mix.Bmp", which names the same file as "Mix.bmp".
inline constexpr QLatin1String ContentImageFile{"Content.bmp"};
inline constexpr QLatin1String MixBmpFile{"Mix.bmp"};
inline constexpr QLatin1String MixJpgFile{"Mix.Jpg"};
inline constexpr QLatin1String WallpaperFile{"Mix.Bmp"};

// The web panel's page when offline, and the help and feedback pages shown
// when no site is configured.
inline constexpr QLatin1String OfflinePage{"source\\Navigate\\default.htm"};
inline constexpr QLatin1String HelpPage{"source\\Navigate\\help.htm"};
inline constexpr QLatin1String FeedbackPage{"source\\Navigate\\feedback.htm"};

// "source\Month\" + YYYYMM + ".bmp": the picture of one month, the year in
// four digits and the month in two.
inline QString MonthPicture(int year, int month)
{
    return QStringLiteral("source\\Month\\%1%2.bmp")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace settings
