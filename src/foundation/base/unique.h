#pragma once

#include "foundation/base/win32.h"

#include <type_traits>
#include <utility>

namespace qel {

/// Sole owner of a Windows resource, which it gives back through `Close`.
/// Windows has two ways to say "no handle"; both make an empty owner.
template <typename T, auto Close>
class Unique
{
public:
    Unique() = default;
    explicit Unique(T value) : value_(IsInvalid(value) ? T{} : value) {}
    Unique(Unique&& other) noexcept : value_(other.Release()) {}
    ~Unique() { Reset(); }

    Unique& operator=(Unique&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    explicit operator bool() const { return value_ != T{}; }
    T Get() const { return value_; }

    /// Closes what is held and gives the address for a call that returns its resource through an argument.
    T* Put()
    {
        Reset();
        return &value_;
    }

    /// Hands the resource to another owner.
    [[nodiscard]] T Release() { return std::exchange(value_, T{}); }

    /// Keeps the thread's last error, so that a failing function can clean up without hiding why it failed.
    void Reset(T value = T{})
    {
        const T old = std::exchange(value_, IsInvalid(value) ? T{} : value);
        if (old == T{} || IsInvalid(old))
            return;

        const DWORD error = GetLastError();
        Close(old);
        SetLastError(error);
    }

private:
    static bool IsInvalid(T value)
    {
        if constexpr (std::is_same_v<T, HANDLE>)
            return value == INVALID_HANDLE_VALUE;
        else if constexpr (std::is_same_v<T, SOCKET>)
            return value == INVALID_SOCKET;
        else
            return false;
    }

    T value_{};
};

namespace detail {

// The address of an imported function is no constant on every compiler; the address of its wrapper is.
// clang-format off
inline void CloseKernelObject(HANDLE handle) { CloseHandle(handle); }
inline void CloseFind(HANDLE find) { FindClose(find); }
inline void CloseKey(HKEY key) { RegCloseKey(key); }
inline void CloseModule(HMODULE module) { FreeLibrary(module); }
inline void CloseSocket(SOCKET socket) { closesocket(socket); }
inline void CloseView(void* view) { UnmapViewOfFile(view); }
inline void CloseLocal(void* memory) { LocalFree(memory); }
inline void CloseTaskMemory(void* memory) { CoTaskMemFree(memory); }
inline void CloseBstr(BSTR text) { SysFreeString(text); }
inline void CloseIcon(HICON icon) { DestroyIcon(icon); }
inline void CloseDc(HDC dc) { DeleteDC(dc); }
inline void CloseGdiObject(HGDIOBJ object) { DeleteObject(object); }
// clang-format on

} // namespace detail

using UniqueHandle = Unique<HANDLE, detail::CloseKernelObject>;
using UniqueFind = Unique<HANDLE, detail::CloseFind>;
using UniqueKey = Unique<HKEY, detail::CloseKey>;
using UniqueModule = Unique<HMODULE, detail::CloseModule>;
using UniqueSocket = Unique<SOCKET, detail::CloseSocket>;
using UniqueView = Unique<void*, detail::CloseView>;
using UniqueBstr = Unique<BSTR, detail::CloseBstr>;
using UniqueIcon = Unique<HICON, detail::CloseIcon>;
using UniqueDc = Unique<HDC, detail::CloseDc>;

/// A bitmap, brush, font, pen or region.
template <typename T>
using UniqueGdi = Unique<T, detail::CloseGdiObject>;

/// Memory that a system call took from `LocalAlloc`.
template <typename Pointer>
using UniqueLocal = Unique<Pointer, detail::CloseLocal>;

/// Memory that a system call took from `CoTaskMemAlloc`.
template <typename Pointer>
using UniqueTaskMemory = Unique<Pointer, detail::CloseTaskMemory>;

} // namespace qel
