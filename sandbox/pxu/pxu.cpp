// Stands in for the system-information tool. It collects nothing: it only notes how it was started, in "PXU.run" in
// its working folder. ("PXU.log" is the launcher's, which makes it anew after each start.)

#include "foundation/files/file.h"
#include "foundation/text/encoding.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* arguments, int)
{
    return qel::WriteWholeFile(L"PXU.run", qel::Utf16ToUtf8(arguments)) ? 0 : 1;
}
