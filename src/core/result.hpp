#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velmora {

// Why an operation failed, for callers and tests that must tell causes apart; the page only
// ever sees the message.
enum class ErrorKind {
    other,
    refused,      // the peer or the system said no: connection refused, access denied
    timeout,      // a deadline passed
    tls,          // certificate or handshake
    httpStatus,   // a reply whose status is not the expected one
    io,           // reading or writing files, pipes, sockets
    protocol,     // the peer's bytes do not follow the protocol
    notFound,     // a file, key, program or host that is not there
    invalidInput  // an argument or a document the operation cannot use
};

// The text an operation failed with, exactly as the page or the caller must see it.
struct Failure {
    std::string message;
    ErrorKind kind = ErrorKind::other;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T success) : state_(std::in_place_index<0>, std::move(success)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(state_).message; }
    Failure failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_->message; }
    Failure failure() const { return *failure_; }

  private:
    std::optional<Failure> failure_;
};

using Status = Result<void>;

}  // namespace velmora
