/* The exports of "QELDll.dll" that run the launcher, in the C calling convention. docs/command-line.md lists the
 * switches.
 *
 * Each blocks until the run is over, and gives 1 when it ended well and 0 otherwise. A process gets one run: later
 * calls give 0 at once. A run may end the process, when it starts the launcher again. `library` is the library's own
 * module handle; a null command line counts as empty. */
#pragma once

#include <stdint.h>
#include <windows.h>

#ifdef __cplusplus
namespace qel {
struct SetupBlock;
}
typedef qel::SetupBlock QELSetupBlock;
extern "C" {
#else
typedef struct QELSetupBlock QELSetupBlock;
#endif

/* In the ANSI code page. More than 65,535 characters count as none. */
uint32_t QELMain(HMODULE library, const char* command_line);

/* These two cut the command line after 65,535 characters. setup_block.h has the block's layout. */
uint32_t QELMainWideCharArg(HMODULE library, const wchar_t* command_line);
uint32_t QELSetupMain(HMODULE library, const wchar_t* command_line, const QELSetupBlock* block);

#ifdef __cplusplus
}
#endif
