#pragma once

#include <QString>
#include <QtGlobal>

class QDeadlineTimer;

namespace platform::windows {

// The running user's security identifier as text (S-1-5-21-…); empty, with the reason in
// `reason`, when the system does not tell it.
QString currentUserSid(QString *reason);

// Opens the client end of the named pipe `name` (without the \\.\pipe\ prefix), waiting for a
// busy pipe no longer than `deadline` allows. The handle, ready for QLocalSocket, or -1 when no
// server listens under that name or the deadline has passed.
qintptr connectToPipe(const QString &name, const QDeadlineTimer &deadline);

// Closes a handle connectToPipe gave that nothing else took.
void closePipe(qintptr pipe);

} // namespace platform::windows
