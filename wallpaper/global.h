#pragma once
// State shared by the start-up and the wallpaper composer: the background list
// in memory, the ask-before-apply flags, and the picture conversions. The list
// file itself is read and written by settings/background_list_file.h.

#include <QList>
#include <QString>
#include <QStringList>

// One line of the background list file.
struct TPicBGList {
    int Index = 0;     // the line's position, counted from 0
    QString FileName;  // the line's text
};

extern QList<TPicBGList> BackgroundList; // every line of the list file, in file order
extern int BackgroundCount;              // the number of lines read

extern bool AskBeforeApply;     // ask before a wallpaper is applied
extern bool ApplyConfirmed;     // the user confirmed in this run
extern QString ConfigSetBgPath; // program directory + "data\configSetBg.ini"

namespace wallpaper {

// Program directory + "Data\BGPicList.ini" and + "source\DeskTopBG\".
QString BackgroundListPath();
QString PictureDir();

// The rotation of the background index over a list of `count` elements.
// After a wallpaper was applied: one back, from 0 or 1 round to the last.
int IndexAfterApply(int index, int count);
// When the picture of element `index` does not exist: one on, past the end
// round to 1; element 0 keeps its index.
int IndexAfterMissing(int index, int count);

// The file name of the background the next composition uses, element `index`
// of BackgroundList; the default background when the list is empty and element
// 0 when the index lies outside the list.
QString BackgroundNameAt(int index);

} // namespace wallpaper

// Reads the list file into BackgroundList and sets the current background name
// and the index of the next composition (the last entry, or with chosen the
// last entry carrying the current name). A missing file is written with its
// defaults; the defaults hold in memory even when that write fails, which then
// throws. A file that exists but cannot be read throws.
void LoadBackgroundList(bool chosen, QString& FBackgroundName, int& FBackgroundIndex);

// By the lower-cased extension: ".bmp" unchanged, ".jpg"/".jpeg" JpgToBmp,
// ".gif" GifToBmp, anything else an empty string.
QString ToBmpFile(const QString& path);
// Decodes the picture at full size and writes it beside the source with the
// last extension replaced by ".bmp" (24 bits per pixel). Returns that path.
// Throws when the picture cannot be decoded or written.
QString JpgToBmp(const QString& path);
QString GifToBmp(const QString& path);
