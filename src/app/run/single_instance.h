#pragma once

#include "foundation/base/thread.h"

#include <memory>
#include <string>

namespace qel {

/// Lets one launcher at a time serve a game, and brings its window forward when another is started.
class SingleInstance
{
public:
    ~SingleInstance() { Release(); }

    /// For the thread that shows the windows. False when another launcher has the game, and has been told of us.
    bool Acquire(uint32_t game_code);
    void Release();

private:
    UniqueHandle event_;
    std::shared_ptr<const Event> stop_; ///< Shared with a watcher that may outlive this object.
    Thread watcher_;
};

} // namespace qel
