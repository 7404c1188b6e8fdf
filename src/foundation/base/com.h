#pragma once

#include "foundation/base/win32.h"

#include <concepts>
#include <utility>

namespace qel {

/// One counted reference to a COM object.
template <typename T>
class ComPtr
{
public:
    ComPtr() = default;

    /// Adds a reference of its own to `object`.
    explicit ComPtr(T* object) : object_(object)
    {
        if (object_)
            object_->AddRef();
    }

    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}

    /// Takes over the reference of a pointer to a class that implements `T`.
    template <std::derived_from<T> Derived>
    ComPtr(ComPtr<Derived>&& other) noexcept : object_(other.Detach())
    {
    }

    ~ComPtr() { Reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }

    /// Takes over a reference that the caller already holds.
    static ComPtr Adopt(T* object)
    {
        ComPtr result;
        result.object_ = object;
        return result;
    }

    /// Makes an in-process object. Empty when the class is missing or lacks the interface.
    static ComPtr Create(REFCLSID class_id, REFIID interface_id = __uuidof(T))
    {
        ComPtr result;
        CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, interface_id, result.PutVoid());
        return result;
    }

    /// The same object through another interface. Empty when it has none such.
    template <typename Other>
    ComPtr<Other> As(REFIID interface_id = __uuidof(Other)) const
    {
        ComPtr<Other> result;
        if (object_)
            object_->QueryInterface(interface_id, result.PutVoid());
        return result;
    }

    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_; }
    T* Get() const { return object_; }

    /// Releases what is held and gives the address for a call that returns its object through an argument.
    T** Put()
    {
        Reset();
        return &object_;
    }

    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    /// Hands the reference to another owner.
    [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

    void Reset()
    {
        if (T* object = Detach())
            object->Release();
    }

private:
    T* object_ = nullptr;
};

/// Keeps COM initialised on the calling thread for its own lifetime.
class ComApartment
{
public:
    /// A single-threaded apartment that also has OLE's clipboard and drag and drop, as a thread with windows needs.
    struct WithOle
    {
    };

    explicit ComApartment(COINIT model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
    explicit ComApartment(WithOle) : result_(OleInitialize(nullptr)), ole_(true) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    ~ComApartment()
    {
        if (SUCCEEDED(result_) && ole_)
            OleUninitialize();
        else if (SUCCEEDED(result_))
            CoUninitialize();
    }

    /// Also true on a thread that had already joined an apartment of the other kind.
    explicit operator bool() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
    bool ole_ = false;
};

/// A `VARIANT` that clears itself.
struct Variant : VARIANT
{
    Variant() { VariantInit(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(this); }
};

} // namespace qel
