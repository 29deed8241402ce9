// A check for installed builds: with PARLUNE_STARTUP_REPORT set, the application prints the
// state of its main window once the event loop runs, then quits. Used by the package test.
#pragma once

class QWidget;

namespace startup {

inline constexpr const char* kReportVariable = "PARLUNE_STARTUP_REPORT";

// When the variable is set: once the event loop runs, prints to standard output
//   window: shown|hidden
//   title: <window title>
//   language: <entry>            (one line per entry of the language list)
// and quits the application with status 0.
void reportStateAndQuitIfAsked(QWidget* window);

}  // namespace startup
