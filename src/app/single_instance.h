#pragma once

#include "foundation/base/thread.h"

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
    void Watch(DWORD window_thread) const;

    UniqueHandle event_;
    Event stop_;
    Thread watcher_;
};

} // namespace qel
