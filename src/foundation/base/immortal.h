#pragma once

#include <new>
#include <utility>

namespace qel {

/// Holds a process-wide service, as a function's static, and never destroys it: when the process ends, static
/// destructors run under the loader lock after all other threads were killed, perhaps holding the service's locks.
template <typename T>
class Immortal
{
public:
    template <typename... Arguments>
    explicit Immortal(Arguments&&... arguments) : object_(new (storage_) T(std::forward<Arguments>(arguments)...))
    {
    }

    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
    T* object_;
};

} // namespace qel
