#pragma once
// The two actions of the main window's wallpaper pictures: compose the note and
// the month picture onto the next background and make it the wallpaper, and
// open the background list window.

#include "wallpaper/wallpaper_state.h"

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace wallpaper {

enum class ComposeResult {
    Cancelled,         // the user answered the confirmation box with cancel
    BackgroundMissing, // the background picture does not exist; the index moved on
    RoundTripFailed,   // the JPEG round trip failed; nothing applied
    ApplyFailed,       // the desktop did not take the picture
    Applied,           // the wallpaper is set and the index moved back
};

// Creates the hidden windows of the composer that do not exist yet.
void EnsureComposerWindows();

} // namespace wallpaper

// The click on imgAppToDesk. Asks first when state.AskBeforeApply (the box
// centred on mainWindow), mixes the month picture and the note's text onto the
// background of state.FBackgroundIndex, writes "Content.bmp", "Mix.bmp" and
// "Mix.Jpg" in the picture folder, applies "Mix.bmp" and moves the index on. A
// picture that cannot be read or written, or a mix outside the background,
// throws std::runtime_error with its text (the application's error report
// shows it); the other failures stop silently, as the result says.
//
// drawMonthPicture, when given, draws the month picture after the confirmation
// (the calendar's month as the window shows it, when the week starts on
// Monday), and that picture is mixed in place of the file at FMonthPicturePath.
wallpaper::ComposeResult imgAppToDeskClick(const QString& notePlainText, const QString& FMonthPicturePath,
                                           wallpaper::WallpaperState& state, QWidget* mainWindow = nullptr,
                                           const std::function<QImage()>& drawMonthPicture = {});

// The click on imgAddToDesk: shows the list window modally, centred on the main
// window, on state.FBackgroundName as the current background, and reloads the
// list when it closes.
void imgAddToDeskClick(QWidget* mainWindow, wallpaper::WallpaperState& state);
