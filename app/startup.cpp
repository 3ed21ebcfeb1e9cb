#include "app/startup.h"

#include "app/data_module.h"
#include "app/main_window.h"
#include "app/single_instance.h"

#include "platform/fonts.h"
#include "platform/program_dir.h"
#include "platform/window_activation.h"
#include "wallpaper/composer_windows.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <memory>

namespace {
// Holds the program directory for the life of the process.
std::unique_ptr<TSingleInstance> instance;

// Qt's own texts (the buttons of message boxes, the colour dialog) in
// Simplified Chinese whatever the desktop's locale: the program speaks Chinese
// only. Without Qt's translation files they stay English.
void InstallChineseTranslations()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return;
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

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

bool ClaimProgramDirectory(int& exitCode)
{
    instance = std::make_unique<TSingleInstance>(platform::ProgramDir());
    // A copy that is still starting gets a few seconds to begin listening.
    switch (instance->ClaimDirectory(5000)) {
    case TSingleInstance::Claim::First:
        instance->OnActivate = [](const QString& token) { ActivateMainWindow(token); };
        return true;
    case TSingleInstance::Claim::HandedOver:
        exitCode = 0;
        break;
    case TSingleInstance::Claim::NoAnswer:
        InstallChineseTranslations();
        QMessageBox::information(nullptr, QStringLiteral("Dorvel桌面日历"),
                                 QStringLiteral("Dorvel桌面日历已在运行，但没有响应，请稍后再试。"));
        exitCode = 1;
        break;
    }
    instance.reset();
    return false;
}

void ActivateMainWindow(const QString& activationToken)
{
    if (!MainFrm)
        return;
    MainFrm->setWindowState(MainFrm->windowState() & ~Qt::WindowMinimized);
    MainFrm->show();
    MainFrm->raise();
    platform::ActivateAtRequest(MainFrm->windowHandle(), activationToken);
}

bool StartUp()
{
    QApplication::setApplicationName(QStringLiteral("Dorvel桌面日历"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvel桌面日历"));
    // Docks match the window to the launcher "dorvel-calendar.desktop" by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvel-calendar"));
    QApplication::setWindowIcon(ProgramIcon());
    InstallChineseTranslations();
    platform::InstallFontSubstitutions();

    DM = new TDM;
    DM->DataModuleCreate();
    if (!DM->Connected())
        return false;

    MainFrm = new TMainFrm;
    DeskBGSetFrm = new TDeskBGSetFrm;
    PicPreviewFrm = new TPicPreviewFrm;
    PicSelFrm = new TPicSelFrm;
    InforFrm = new TInforFrm;
    MixPicFrm = new TMixPicFrm;
    return true;
}

void ShowMainWindow()
{
    MainFrm->show();
}

void ShutDown()
{
    delete MixPicFrm;
    MixPicFrm = nullptr;
    delete InforFrm;
    InforFrm = nullptr;
    delete PicSelFrm;
    PicSelFrm = nullptr;
    delete PicPreviewFrm;
    PicPreviewFrm = nullptr;
    delete DeskBGSetFrm;
    DeskBGSetFrm = nullptr;
    delete MainFrm;
    MainFrm = nullptr;
    delete DM;
    DM = nullptr;
    instance.reset(); // while the application object still exists
}
