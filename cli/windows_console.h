// When torvane-convert keeps its console window open at the end.
#pragma once

// Waits only when something went wrong (a failed file, a usage error or a warning), input
// comes from a console a person can press a key in, and no other program (cmd.exe,
// PowerShell) shares that console and would keep it open anyway.
bool ShouldWaitForKey(int status, bool warningPrinted, bool inputIsConsole,
                      unsigned long consoleProcesses);
