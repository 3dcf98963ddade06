// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace common {

// The outcome of file or network work: success, or the failure's own message for the window to show.
class Status {
public:
    static Status success() { return Status{}; }
    // The flag is set apart from the message, so a failure with an empty message still counts as
    // one.
    static Status failure(QString message) {
        Status s;
        s.error_ = std::move(message);
        s.failed_ = true;
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    QString error_;
    bool failed_ = false;
};

template <typename T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    // Takes over only the message and leaves `value_` empty, so the result reads as failed. Being
    // implicit, it lets a function return a Status where a Result is expected.
    Result(Status failure) : error_(failure.error()) {}
    static Result failure(QString message) { return Result(Status::failure(std::move(message))); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    // Chosen for `std::move(result).value()`: the value is moved out, not copied. As with the
    // other accessors, ok() must hold first, because an empty optional must not be dereferenced.
    T&& value() && { return std::move(*value_); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const QString& error() const { return error_; }

private:
    std::optional<T> value_;
    QString error_;
};

} // namespace common
