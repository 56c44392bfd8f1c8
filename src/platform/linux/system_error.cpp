#include "platform/system_error.hpp"

namespace velmora::platform {

// Linux's own codes are errno values.
ErrorKind systemErrorKind(int code) {
    return genericErrorKind(code);
}

}  // namespace velmora::platform
