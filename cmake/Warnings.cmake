# One warning policy for every target of ours; third-party code is built without it.
# No -Wnull-dereference: at -O2 GCC 12 reports paths inside inlined Asio that cannot happen.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough)
# Warnings fail the build where we test; a community's release build with another compiler
# version must not break on a new false positive.
option(VELMORA_WARNINGS_AS_ERRORS "Treat warnings as errors" ON)
if(VELMORA_WARNINGS_AS_ERRORS)
    target_compile_options(velmora_warnings INTERFACE -Werror)
endif()
