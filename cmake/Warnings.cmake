# One warning policy for every target of ours; third-party code is built without it.
# No -Wnull-dereference: at -O2 GCC 12 reports paths inside inlined Asio that cannot happen.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough -Werror)
