/*
 * Always answers false, as a Linux binary does not need Wine.
 */
#include "wine.hpp"

namespace velmora::testsupport {

bool runsUnderWine() {
    return false;
}

}  // namespace velmora::testsupport
