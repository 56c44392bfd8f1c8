/*
 * Ends and collects the child on destruction, unless a move has emptied state_.
 */
#include "platform/child_process.hpp"

namespace velmora::platform {

ChildProcess::ChildProcess(StatePointer state) : state_(std::move(state)) {}

ChildProcess::~ChildProcess() {
    if (state_) {
        // Ending it first keeps wait() from blocking on a child that runs on.
        terminate();
        wait();
    }
}

}  // namespace velmora::platform
