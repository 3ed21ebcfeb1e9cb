#include "app/program.h"

#include "platform/single_instance.h"

#include "platform/fonts.h"
#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "platform/window_activation.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The program's icon at every size the artwork offers.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/assets/icon_%1.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/assets/icon.png"), QSize(256, 256));
    return icon;
}

} // namespace

Program::Program()
{
    QApplication::setApplicationName(QStringLiteral("Dorvel桌面日历"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvel桌面日历"));
    // Docks match the window to the launcher "dorvel-calendar.desktop" by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvel-calendar"));
}

Program::~Program() = default;

void Program::InstallChineseTranslations()
{
    // Qt's own texts (the buttons of message boxes, the colour dialog) in
    // Simplified Chinese whatever the desktop's locale: the program speaks
    // Chinese only. Without Qt's translation files they stay English.
    if (FTranslator)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        FTranslator = std::move(translator); // removes itself from the application when it goes
    }
}

bool Program::ClaimProgramDirectory(int& exitCode)
{
    FInstance = std::make_unique<SingleInstance>(platform::ProgramDir());
    // A copy that is still starting gets a few seconds to begin listening.
    switch (FInstance->ClaimDirectory(5000)) {
    case SingleInstance::Claim::First:
        FInstance->OnActivate = [](const QString& token) { ActivateMainWindow(token); };
        // The terminal tool never syncs beside the program: it asks it to.
        FInstance->OnSyncRequest = [] { return MainFrm && MainFrm->SyncOnRequest(); };
        return true;
    case SingleInstance::Claim::HandedOver:
        exitCode = 0;
        break;
    case SingleInstance::Claim::NoAnswer:
        InstallChineseTranslations();
        platform::Dialogs().ShowMessage(nullptr, QStringLiteral("Dorvel桌面日历已在运行，但没有响应，请稍后再试。"));
        exitCode = 1;
        break;
    }
    FInstance.reset();
    return false;
}

bool Program::StartUp()
{
    QApplication::setWindowIcon(ProgramIcon());
    InstallChineseTranslations();
    platform::InstallFontSubstitutions();

    FDM.Make().DataModuleCreate();
    if (!DM->Connected())
        return false;

    FMainFrm.Make();
    FDeskBGSetFrm.Make();
    FPicPreviewFrm.Make();
    FPicSelFrm.Make();
    FInforFrm.Make();
    FMixPicFrm.Make();
    return true;
}

void Program::ShowMainWindow()
{
    MainFrm->show();
}

void ActivateMainWindow(const QString& activationToken)
{
    if (!MainFrm)
        return;
    MainFrm->setWindowState(MainFrm->windowState() & ~Qt::WindowMinimized);
    MainFrm->show();
    MainFrm->raise();
    // Drawn afresh: under Wayland a window the compositor keeps off the screen
    // then shows as not exposed.
    MainFrm->update();
    platform::ActivateAtRequest(MainFrm->windowHandle(), activationToken);
}
