/*
 * Now() returns the pinned moment while it is valid, else the real clock.
 */
#include "platform/clock.h"

namespace platform {

namespace {
QDateTime& Pinned()
{
    static QDateTime t;
    return t;
}
} // namespace

QDateTime Now()
{
    return Pinned().isValid() ? Pinned() : QDateTime::currentDateTime();
}

void SetNowForTesting(const QDateTime& now)
{
    Pinned() = now;
}

} // namespace platform
