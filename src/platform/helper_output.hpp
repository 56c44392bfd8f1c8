#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::platform {

// The reports of a helper program that a ChildProcess (child_process.hpp) runs: its standard
// output, set aside for them alone.
class HelperOutput {
  public:
    // Takes the standard output for the reports. From then on the standard output, the
    // system's and the C runtime's alike, is the standard error, so whatever a library loaded
    // later prints cannot mix into the reports. Also makes this process a well-behaved helper:
    // on Linux it is ended when the process that started it ends (on Windows that process's job
    // does it), and on Windows a crash ends it at once, with the exception's code as its exit
    // code, instead of waiting for a system dialog or a debugger.
    static HelperOutput claim();

    HelperOutput(HelperOutput&&) noexcept = default;
    HelperOutput& operator=(HelperOutput&&) noexcept = default;
    HelperOutput(const HelperOutput&) = delete;
    HelperOutput& operator=(const HelperOutput&) = delete;

    // Writes all of `bytes`; false once the reader has gone.
    bool write(std::string_view bytes);

  private:
    struct State;
    // Each system frees its own state.
    struct StateDeleter {
        void operator()(State* state) const;
    };
    explicit HelperOutput(std::unique_ptr<State, StateDeleter> state) : state_(std::move(state)) {}
    std::unique_ptr<State, StateDeleter> state_;
};

// Everything the standard input holds up to its end, in binary; nothing when that is more than
// `limit` bytes or cannot be read.
std::optional<std::string> readStandardInput(std::size_t limit);

}  // namespace velmora::platform
