/*
 * Catches any exception thrown while an event is delivered, reports it over the active window with
 * its own text or a generic one, and returns false for that event.
 */
#include "app/application.h"

#include "platform/user_dialogs.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        platform::Dialogs().ShowError(QApplication::activeWindow(), QString::fromUtf8(e.what()));
    } catch (...) {
        platform::Dialogs().ShowError(QApplication::activeWindow(), QStringLiteral("未知错误"));
    }
    return false;
}
