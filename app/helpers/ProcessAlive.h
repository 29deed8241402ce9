// Whether a process of this machine is still running, for files named after their writer.
#pragma once

#include <QtGlobal>

namespace process_alive {

// True while the process `pid` exists (also one of another user); true as well where this
// cannot be told, so that nothing of a live process is taken for stale.
bool isRunning(qint64 pid);

}  // namespace process_alive
