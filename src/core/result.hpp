#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "core/error_kind.hpp"

namespace velmora {

// The text an operation failed with, exactly as the page or the caller must see it.
struct Failure {
    std::string message;
    ErrorKind kind = ErrorKind::other;
};

// Asking a success for its failure, or a failure for its value, is a mistake of the calling
// code. It throws, so that the bridge turns it into a failed call and a test sees it, instead
// of reading memory that holds no such thing.
class ResultMisuse : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

namespace detail {

[[noreturn]] inline void noFailureToGive() {
    throw ResultMisuse("внутренняя ошибка лаунчера: у успешного результата нет ошибки");
}

[[noreturn]] inline void noValueToGive(const Failure& failure) {
    throw ResultMisuse("внутренняя ошибка лаунчера: у неудачного результата нет значения (" +
                       failure.message + ")");
}

}  // namespace detail

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T success) : state_(std::in_place_index<0>, std::move(success)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(checkedValue()); }
    const T& value() const& { return std::get<0>(checkedValue()); }
    T&& value() && { return std::get<0>(std::move(checkedValue())); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return checkedFailure().message; }
    Failure failure() const { return checkedFailure(); }

  private:
    std::variant<T, Failure>& checkedValue() {
        if (!ok()) {
            detail::noValueToGive(std::get<1>(state_));
        }
        return state_;
    }
    const std::variant<T, Failure>& checkedValue() const {
        if (!ok()) {
            detail::noValueToGive(std::get<1>(state_));
        }
        return state_;
    }
    const Failure& checkedFailure() const {
        if (ok()) {
            detail::noFailureToGive();
        }
        return std::get<1>(state_);
    }

    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return checkedFailure().message; }
    Failure failure() const { return checkedFailure(); }

  private:
    const Failure& checkedFailure() const {
        if (!failure_) {
            detail::noFailureToGive();
        }
        return *failure_;
    }

    std::optional<Failure> failure_;
};

using Status = Result<void>;

}  // namespace velmora
