// Opens a document with the desktop's default viewer. The path reaches the viewer as one
// argument and never passes through a shell, so blanks, quotes and `;` in it are harmless.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace document_opener {

// How a document is opened: `program` started with `arguments`, or, where `program` is
// empty (Windows), the shell's "open" verb on `arguments[0]`.
struct Command {
  QString program;
  QStringList arguments;
};

// The command that opens `path` on this system: `open` on macOS, `xdg-open` on other
// Unix-like systems, the shell's "open" verb on Windows. The path is made absolute, so it
// can never be read as an option.
Command commandFor(const QString& path);

// Runs a command; the outcome is not examined.
using Launcher = std::function<void(const Command& command)>;

// Installs `launcher` in place of starting a process (tests record the commands); an empty
// one restores the real launcher. Returns the one it replaces.
Launcher setLauncher(Launcher launcher);

// Opens `path` with the default viewer and returns at once. A missing document or viewer
// shows nothing.
void open(const QString& path);

}  // namespace document_opener
