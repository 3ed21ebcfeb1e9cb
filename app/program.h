#pragma once
// The program as start-up builds it: one owner for the data module, the main
// window and the hidden windows of the wallpaper composer. They are made in
// that order and destroyed last first; while each lives, its global name (DM,
// MainFrm, DeskBGSetFrm, PicPreviewFrm, PicSelFrm, InforFrm, MixPicFrm) points
// at it, and it is null otherwise. main keeps the one Program of a run.

#include "app/data_module.h"
#include "app/main_window.h"

#include "wallpaper/composer_windows.h"

#include <QString>

#include <memory>

class QTranslator;
class SingleInstance;

// One object of the program and its global name, which points at the object
// while it lives and is null otherwise.
template <typename T>
class Published {
public:
    explicit Published(T*& name) : FName(name) {}
    ~Published() { Reset(); }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    T& Make()
    {
        Reset();
        FObject = std::make_unique<T>();
        FName = FObject.get();
        return *FObject;
    }
    void Reset()
    {
        FObject.reset();
        FName = nullptr;
    }

private:
    T*& FName;
    std::unique_ptr<T> FObject;
};

class Program {
public:
    // Names the application (the title of its message boxes and task-bar
    // button); creates nothing yet. Needs a QApplication.
    Program();
    // Destroys what the program made, last first, the claim on the program
    // directory last of all.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // One running copy per program directory. Run before StartUp: true when
    // this copy is to run, and then it holds the directory until it ends.
    // Otherwise another copy runs from the same directory; it was asked to
    // show its window (exitCode 0), or, when it did not answer, the user was
    // told (exitCode 1), and nothing was read or written here.
    bool ClaimProgramDirectory(int& exitCode);

    // Creates DM, MainFrm and the hidden windows, in that order. Returns false
    // (and creates no window) when the note database cannot be opened.
    bool StartUp();

    // Shows the main window (its first show applies the saved bounds and loads the note).
    void ShowMainWindow();

private:
    void InstallChineseTranslations();

    std::unique_ptr<SingleInstance> FInstance;
    std::unique_ptr<QTranslator> FTranslator;
    // In the order of creation: the members go last first.
    Published<TDM> FDM{DM};
    Published<TMainFrm> FMainFrm{MainFrm};
    Published<TDeskBGSetFrm> FDeskBGSetFrm{DeskBGSetFrm};
    Published<TPicPreviewFrm> FPicPreviewFrm{PicPreviewFrm};
    Published<TPicSelFrm> FPicSelFrm{PicSelFrm};
    Published<TInforFrm> FInforFrm{InforFrm};
    Published<TMixPicFrm> FMixPicFrm{MixPicFrm};
};

// Brings the main window back from the task bar, in front, with the focus:
// what a second start of the program does to the running copy.
void ActivateMainWindow(const QString& activationToken = {});
