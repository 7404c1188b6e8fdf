#include "foundation/base/detached.h"

#include "foundation/base/unique.h"

#include <memory>

namespace qel {
namespace {

struct DetachedWork
{
    UniqueModule module;
    std::function<void()> work;
};

void CALLBACK RunOnPool(PTP_CALLBACK_INSTANCE instance, void* context) noexcept
{
    const std::unique_ptr<DetachedWork> detached(static_cast<DetachedWork*>(context));
    FreeLibraryWhenCallbackReturns(instance, detached->module.Release());
    CallbackMayRunLong(instance);
    detached->work();
}

} // namespace

bool RunDetached(std::function<void()> work)
{
    auto detached = std::make_unique<DetachedWork>(DetachedWork{UniqueModule(), std::move(work)});
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&RunOnPool),
                            detached->module.Put()) ||
        !TrySubmitThreadpoolCallback(RunOnPool, detached.get(), nullptr))
        return false;

    std::ignore = detached.release(); // the callback's now
    return true;
}

} // namespace qel
