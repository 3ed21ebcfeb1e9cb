// Claims a program directory as the running copy does and stays until it is
// killed, printing "first" or "handed over" and then "activated" (and the
// activation token, if any) for every later start that asks for its window,
// and "sync asked" whenever the terminal tool asks it to sync (it says it does).
//
// usage: instance_holder PROGRAM_DIR

#include "platform/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    instance.OnActivate = [](const QString& token) {
        std::printf("activated%s\n", token.isEmpty() ? "" : qPrintable(QStringLiteral(" ") + token));
        std::fflush(stdout);
    };
    instance.OnSyncRequest = [] {
        std::printf("sync asked\n");
        std::fflush(stdout);
        return true;
    };
    const SingleInstance::Claim claim = instance.ClaimDirectory(5000);
    std::printf("%s\n", claim == SingleInstance::Claim::First ? "first" : "handed over");
    std::fflush(stdout);
    return claim == SingleInstance::Claim::First ? app.exec() : 0;
}
