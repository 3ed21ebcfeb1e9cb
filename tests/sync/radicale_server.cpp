/*
 * Configures Radicale. Command writes a plain htpasswd file with one "user:password" line per
 * entry, plus an ini naming the port, that file and the storage folder, both in the temporary
 * folder. It then runs radicale -C on that ini, and the base class starts it and waits for it.
 */
#include "radicale_server.h"

namespace synctest {

RadicaleServer::RadicaleServer(Users users) : users_(std::move(users)) {}

QUrl RadicaleServer::UserUrl(const QString& user) const
{
    return BaseUrl().resolved(QUrl(user + QLatin1Char('/')));
}

bool RadicaleServer::Command(quint16 port, QString& program, QStringList& arguments)
{
    QByteArray htpasswd;
    // E.g. the default users give the single line "alice:secret".
    for (const auto& [user, password] : users_)
        htpasswd += user.toUtf8() + ':' + password.toUtf8() + '\n';
    const QString users = FilePath(QStringLiteral("users"));
    const QString config = FilePath(QStringLiteral("config"));
    const QByteArray ini = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port)
        + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + users.toUtf8()
        + "\nhtpasswd_encryption = plain\ndelay = 0\n"
          "[storage]\nfilesystem_folder = " + StorageDir().toUtf8()
        + "\n[web]\ntype = none\n[logging]\nlevel = warning\n";
    if (!WriteFile(users, htpasswd) || !WriteFile(config, ini)) {
        error_ = QStringLiteral("cannot write Radicale's configuration");
        return false;
    }
    program = QStringLiteral("radicale");
    arguments = {QStringLiteral("-C"), config};
    return true;
}

QString ResourcePath(const QString& user, const QString& collection, const QString& fileName)
{
    // E.g. ("alice", "notes", "x.ics") gives "/alice/notes/x.ics".
    return QLatin1Char('/') + user + QLatin1Char('/') + collection + QLatin1Char('/') + fileName;
}

} // namespace synctest
