#pragma once
// The start-up sequence: data module, main window, the hidden composer windows.

#include <QString>

// One running copy per program directory. Run before StartUp: true when this
// copy is to run. Otherwise another copy runs from the same directory; it was
// asked to show its window (exitCode 0), or, when it did not answer, the user
// was told (exitCode 1), and nothing was read or written here.
bool ClaimProgramDirectory(int& exitCode);

// Brings the main window back from the task bar, in front, with the focus:
// what a second start of the program does to the running copy.
void ActivateMainWindow(const QString& activationToken = {});

// Creates DM, MainFrm and the hidden windows, in that order. Returns false (and
// creates no window) when the note database cannot be opened. Needs a QApplication.
bool StartUp();

// Shows the main window (its first show applies the saved bounds and loads the note).
void ShowMainWindow();

// Destroys what StartUp created, last first.
void ShutDown();
