#pragma once
// The program's dialogs answered without a user, for the tests and the
// benchmarks: installed while the object lives, it records every message,
// error report, question and address, and gives the answers set beforehand.
// Nothing is ever shown.

#include "platform/user_dialogs.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

class TestDialogs final : public platform::UserDialogs {
public:
    TestDialogs() : FPrevious(platform::SetDialogs(this)) {}
    ~TestDialogs() override { platform::SetDialogs(FPrevious); }
    TestDialogs(const TestDialogs&) = delete;
    TestDialogs& operator=(const TestDialogs&) = delete;

    void ShowMessage(QWidget*, const QString& text) override { shown.append(text); }
    void ShowError(QWidget*, const QString& text) override { shown.append(text); }
    bool Ask(QWidget*, const QString& question, const QString&, const QString&) override
    {
        shown.append(question);
        return answerYes;
    }
    QString GetOpenFileName(QWidget*, const QString&) override { return chosenFile; }
    QColor ChooseColor(QWidget*, const QColor&, const QString&) override
    {
        ++colorDialogs;
        return chosenColor;
    }
    int RunModal(QDialog* dialog) override { return runModal ? runModal(dialog) : int(QDialog::Rejected); }
    void OpenUrl(const QUrl& url) override { opened.append(url); }

    // What the program showed: messages, error reports and questions, in order.
    QStringList shown;
    // The addresses handed to the desktop, in order.
    QList<QUrl> opened;
    int colorDialogs = 0;

    // The answers.
    bool answerYes = true;
    QString chosenFile;   // empty: the file dialog was cancelled
    QColor chosenColor;   // invalid: the colour dialog was cancelled
    std::function<int(QDialog*)> runModal; // plays the user in a modal window; unset: closed at once

private:
    platform::UserDialogs* FPrevious;
};
