#pragma once
// Setting sync up, shared by the settings dialog and the terminal tool: the
// address as the user typed it, the calendars that take notes, and what a test
// of the connection found or what failed, in Chinese.

#include "sync/caldav.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace notesync {

// The name of the collection made for the notes when the server has none.
inline const QString NewCollectionName = QStringLiteral("Dorvel记事");

// The address as typed, made a URL (https:// when no scheme is given); invalid
// when it is not a web address.
QUrl AddressOf(const QString& text);

// The collections found that take journals; the address itself first when it
// is one.
QList<CollectionInfo> JournalCollections(const DiscoveryResult& found, const QUrl& address);

// One line saying what the test found, or what failed: the address, the
// password, TLS, or no support for notes.
QString DescribeDiscovery(const DiscoveryResult& found, const QUrl& address);

} // namespace notesync
