#pragma once

// Shared with resources/uninstall_dialog.rc, whose compiler knows only macros.
#define QEL_UNINSTALL_DIALOG 9
#define QEL_UNINSTALL_ICON 109
#define QEL_UNINSTALL_STATUS 1001
#define QEL_UNINSTALL_PROGRESS 1002
