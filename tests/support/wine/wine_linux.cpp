#include "wine.hpp"

namespace velmora::testing {

bool runsUnderWine() {
    return false;
}

}  // namespace velmora::testing
