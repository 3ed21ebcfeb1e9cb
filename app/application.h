#pragma once
// The application object. An exception that escapes an event handler is shown
// with its own text in the general error report, and the program goes on.

#include <QApplication>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
