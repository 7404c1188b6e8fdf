#pragma once

#include "foundation/base/com.h"

#include <atomic>

namespace qel {

/// The `IUnknown` of a COM object of our own, which answers for exactly these interfaces. Make it with `MakeComObject`.
template <typename First, typename... Others>
class ComObject : public First, public Others...
{
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;

        *object = id == IID_IUnknown ? static_cast<First*>(this) : nullptr;
        Offer<First>(id, object);
        (Offer<Others>(id, object), ...);
        if (!*object)
            return E_NOINTERFACE;

        AddRef();
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }

    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    template <typename Interface>
    void Offer(REFIID id, void** object)
    {
        if (id == __uuidof(Interface))
            *object = static_cast<Interface*>(this);
    }

    std::atomic<ULONG> references_ = 1;
};

template <typename Object, typename... Arguments>
ComPtr<Object> MakeComObject(Arguments&&... arguments)
{
    return ComPtr<Object>::Adopt(new Object(std::forward<Arguments>(arguments)...));
}

} // namespace qel
