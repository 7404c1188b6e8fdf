// Deletes the folder that its one argument names, and tells by its exit code whether that worked.

#include "foundation/files/guarded_delete.h"

#include <cstdlib>

int wmain(int count, wchar_t** arguments)
{
    return count == 2 && qel::DeleteFolderTree(arguments[1]) ? EXIT_SUCCESS : EXIT_FAILURE;
}
