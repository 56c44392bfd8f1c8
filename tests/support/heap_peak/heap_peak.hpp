#pragma once

#include <cstddef>
#include <functional>

namespace velmora::testsupport {

// The most heap bytes held at once while `work` runs, above what was held when it started.
// Counts every allocation of the program made through operator new, whatever its thread;
// linking this library replaces the global operator new and delete to do so.
std::size_t heapPeakDuring(const std::function<void()>& work);

}  // namespace velmora::testsupport
