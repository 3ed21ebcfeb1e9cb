/*
 * Sends every standard dialog of the program through one replaceable object. Dialogs() returns the
 * object installed by SetDialogs. While none is installed, it returns a single QtDialogs, made on
 * first use, which shows Qt's own boxes titled with the application's display name. SetDialogs
 * only swaps the pointer and hands back the previous one, so a caller can put it back after use.
 */
#include "platform/user_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace platform {

namespace {

// Qt's dialogs, titled with the application's name.
class QtDialogs final : public UserDialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
    }

    void ShowError(QWidget* parent, const QString& text) override
    {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
    }

    bool Ask(QWidget* parent, const QString& question, const QString& yes, const QString& no) override
    {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), question, QMessageBox::NoButton,
                        parent);
        // Yes takes the destructive role and no takes the reject role, which is also the default.
        // Enter, Escape or closing the box therefore never count as yes: only a click on yesButton
        // returns true.
        QPushButton* yesButton = box.addButton(yes, QMessageBox::DestructiveRole);
        box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == yesButton;
    }

    QString GetOpenFileName(QWidget* parent, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    }

    QColor ChooseColor(QWidget* parent, const QColor& initial, const QString& title) override
    {
        return QColorDialog::getColor(initial, parent, title);
    }

    int RunModal(QDialog* dialog) override { return dialog->exec(); }

    void OpenUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

QtDialogs& qtDialogs()
{
    static QtDialogs dialogs;
    return dialogs;
}

UserDialogs* installed = nullptr;

} // namespace

UserDialogs& Dialogs()
{
    // installed stays null until SetDialogs is given an object, and setting it back to null
    // returns to the Qt dialogs.
    return installed ? *installed : qtDialogs();
}

UserDialogs* SetDialogs(UserDialogs* dialogs)
{
    UserDialogs* previous = installed;
    installed = dialogs;
    return previous;
}

} // namespace platform
