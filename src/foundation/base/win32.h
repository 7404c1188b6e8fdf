#pragma once

// The one way in to the Windows headers. Winsock must precede <windows.h>, or its first version is pulled in.
#include <winsock2.h>

#include <windows.h>

#include <objbase.h>
#include <ole2.h>
#include <shellapi.h>

// We always call the wide functions by their full names. The unsuffixed macros would only rename our own members,
// and differently from one source file to the next.
#undef CopyFile
#undef CreateDirectory
#undef CreateEvent
#undef CreateFile
#undef CreateFont
#undef CreateProcess
#undef DeleteFile
#undef DrawText
#undef FindResource
#undef FormatMessage
#undef GetClassName
#undef GetCommandLine
#undef GetComputerName
#undef GetCurrentTime
#undef GetMessage
#undef GetObject
#undef GetUserName
#undef LoadImage
#undef LoadString
#undef MessageBox
#undef MoveFile
#undef PostMessage
#undef RemoveDirectory
#undef ReplaceFile
#undef ReportEvent
#undef SendMessage
#undef ShellExecute
#undef StartService
