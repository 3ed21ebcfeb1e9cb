// The days of the main window's calendar that follow the user's choices: the
// week's first day (data\options.ini), with the wallpaper's month picture drawn
// to agree with the window; the user's own dates (data\anniversaries.ini), their
// dialog and their reminders.

#include "app/main_window.h"

#include "app/anniversary_dlg.h"
#include "app/anniversary_reminder.h"

#include "calendar/chn_calendar_picker.h"
#include "calendar/month_picture.h"
#include "platform/clock.h"
#include "platform/program_dir.h"
#include "platform/user_dialogs.h"
#include "settings/anniversaries_file.h"
#include "settings/options_file.h"
#include "settings/program_files.h"

#include <QDateTime>
#include <QMenu>
#include <QTimer>

#include <algorithm>

void TMainFrm::CreateDayMenus()
{
    N_MondayFirst = popSysset->addAction(QStringLiteral("每周从星期一开始"));
    N_MondayFirst->setObjectName(QStringLiteral("N_MondayFirst"));
    N_MondayFirst->setCheckable(true);
    connect(N_MondayFirst, &QAction::triggered, this, &TMainFrm::N_MondayFirstClick);
    N_Anniversaries = popSysset->addAction(QStringLiteral("纪念日…"));
    N_Anniversaries->setObjectName(QStringLiteral("N_Anniversaries"));
    connect(N_Anniversaries, &QAction::triggered, this, &TMainFrm::N_AnniversariesClick);
}

void TMainFrm::LoadDayOptions()
{
    const bool monday = settings::ReadWeekStartsMonday(platform::ResolvePath(settings::OptionsFile));
    chnRili->SetMondayFirst(monday);
    N_MondayFirst->setChecked(monday);
    LoadAnniversaries();
}

void TMainFrm::LoadAnniversaries()
{
    chnRili->SetAnniversaries(settings::ReadAnniversaries(platform::ResolvePath(settings::AnniversariesFile)));
}

void TMainFrm::N_AnniversariesClick()
{
    const QString path = platform::ResolvePath(settings::AnniversariesFile);
    std::optional<settings::AnniversaryList> list = settings::ReadAnniversaryList(path);
    if (!list) {
        // Left aside rather than overwritten: the user may want what is in it.
        platform::Dialogs().ShowMessage(
            this, QStringLiteral("无法读取纪念日文件 %1（文件无法打开或大于 1 MiB）。").arg(path));
        return;
    }
    TAnniversaryDlg dialog(path, std::move(*list), this);
    platform::Dialogs().RunModal(&dialog);
    chnRili->SetAnniversaries(lunar::Anniversaries(dialog.List().Items()));
    RemindOfAnniversaries(); // a date added for the next days is reminded of now
}

void TMainFrm::StartReminders()
{
    if (FReminder)
        return;
    FReminder = new AnniversaryReminder(platform::ResolvePath(settings::RemindedFile), this);
    FDayTimer = new QTimer(this);
    FDayTimer->setSingleShot(true);
    connect(FDayTimer, &QTimer::timeout, this, &TMainFrm::RemindOfAnniversaries);
    RemindOfAnniversaries();
}

void TMainFrm::RemindOfAnniversaries()
{
    if (!FReminder)
        return;
    const QDateTime now = platform::Now();
    FReminder->Remind(chnRili->Anniversaries(), now.date());
    // Again just after the next midnight: the date changed while the program ran.
    const QDateTime next(now.date().addDays(1), QTime(0, 0, 1));
    FDayTimer->start(int(std::clamp<qint64>(now.msecsTo(next), 1000, 24 * 3600 * 1000)));
}

void TMainFrm::N_MondayFirstClick(bool checked)
{
    QString error;
    if (!settings::WriteWeekStartsMonday(platform::ResolvePath(settings::OptionsFile), checked, &error)) {
        N_MondayFirst->setChecked(!checked);
        platform::Dialogs().ShowMessage(this, QStringLiteral("无法保存设置：%1").arg(error));
        return;
    }
    chnRili->SetMondayFirst(checked);
}

std::function<QImage()> TMainFrm::MonthPictureDrawer()
{
    if (!chnRili->MondayFirst())
        return {};
    return [this] {
        const QDate today = platform::Now().date();
        calendar::MonthPictureOptions options;
        options.MondayFirst = true;
        options.OffDays = &chnRili->OffDays();
        return calendar::DrawMonthPicture(today.year(), today.month(), options);
    };
}
