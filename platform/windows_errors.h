// The C library's word for a failure of Windows, as far as it matters to a reader: one table
// for every Windows file that sets errno.
#pragma once

// errno for Windows' error code `error` (GetLastError); `otherwise` for one not in the table.
int ErrnoOfWindowsError(unsigned long error, int otherwise);
