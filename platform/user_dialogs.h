#pragma once
// Everything the program asks of the user through a standard dialog, and the
// hand-over of an address to the desktop. The program's code reaches them only
// through Dialogs(), so a test answers in the user's place by installing its own
// UserDialogs with one call.

#include <QColor>
#include <QString>

class QDialog;
class QUrl;
class QWidget;

namespace platform {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A message box with the text and an OK button, over parent (or alone).
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The application's general error report: an error's own text.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // A warning with two buttons, `no` the default one: true when the user
    // chose `yes`.
    virtual bool Ask(QWidget* parent, const QString& question, const QString& yes, const QString& no) = 0;
    // The file-open dialog with one filter: the chosen file, or empty when cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& filter) = 0;
    // The colour dialog: the chosen colour, or an invalid one when cancelled.
    virtual QColor ChooseColor(QWidget* parent, const QColor& initial, const QString& title) = 0;
    // Runs one of the program's own windows modally and returns its result.
    virtual int RunModal(QDialog* dialog) = 0;
    // Hands the address to the desktop: the user's browser, mail program or viewer.
    virtual void OpenUrl(const QUrl& url) = 0;
};

// The dialogs in use: Qt's own, unless others were installed.
UserDialogs& Dialogs();

// Installs the dialogs to use from now on (null: Qt's own again) and returns
// the ones that were installed before (null for Qt's own).
UserDialogs* SetDialogs(UserDialogs* dialogs);

} // namespace platform
