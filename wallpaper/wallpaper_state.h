#pragma once
// The state of the wallpaper rotation and of the question asked before a
// wallpaper is applied: one value, owned by the main window and handed to what
// needs it (the compose action, the visit to the list window, the
// confirmation box).

#include <QList>
#include <QString>

// One line of the background list file.
struct TPicBGList {
    int Index = 0;     // the line's position, counted from 0
    QString FileName;  // the line's text
};

namespace wallpaper {

struct WallpaperState {
    // The background list file in memory and the rotation over it.
    QList<TPicBGList> BackgroundList; // every line of the list file, in file order
    int BackgroundCount = 0;          // the number of lines read
    QString FBackgroundName;          // the current background: line 1 of the file
    int FBackgroundIndex = 0;         // the element whose picture the next composition uses

    // The question before a wallpaper is applied.
    bool AskBeforeApply = true;  // ask before a wallpaper is applied
    bool ApplyConfirmed = false; // the user confirmed in this run
    QString ConfigSetBgPath;     // program directory + "data\configSetBg.ini"

    // Reads the list file into BackgroundList and sets the current background
    // name and the index of the next composition (the last entry, or with
    // chosen the last entry carrying the current name). A missing file is
    // written with its defaults; the defaults hold in memory even when that
    // write fails, which then throws. A file that exists but cannot be read
    // throws.
    void LoadBackgroundList(bool chosen);

    // The file name of the background element `index` of BackgroundList; the
    // default background when the list is empty and element 0 when the index
    // lies outside the list.
    QString BackgroundNameAt(int index) const;
};

// The rotation of the background index over a list of `count` elements.
// After a wallpaper was applied: one back, from 0 or 1 round to the last.
int IndexAfterApply(int index, int count);
// When the picture of element `index` does not exist: one on, past the end
// round to 1; element 0 keeps its index.
int IndexAfterMissing(int index, int count);

} // namespace wallpaper
