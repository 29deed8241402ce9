/*
 * Tells whether a process id is alive, using signal 0 on Unix.
 */
#include "helpers/ProcessAlive.h"

#include <QCoreApplication>

#if defined(Q_OS_UNIX)
#include <sys/types.h>
#include <cerrno>
#include <csignal>
#endif

namespace process_alive {

bool isRunning(qint64 pid) {
  if (pid <= 0) return false;
  if (pid == QCoreApplication::applicationPid()) return true;
#if defined(Q_OS_UNIX)
  // A pid that does not fit pid_t is rejected rather than truncated into a different process id.
  if (static_cast<pid_t>(pid) != pid) return false;
  // Signal 0 only checks for the process. EPERM means the process exists but belongs to another
  // user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
  return true;
#endif
}

}  // namespace process_alive
