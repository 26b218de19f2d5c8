#pragma once

#include "core/ErrorCodes.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace sd {

// A failure as a value: a code from the error table and a detail naming the subject
// (file, key, statement). Lower layers add detail; the layer that decides reports it.
struct Error
{
    ErrorCode code = ErrorCode::InternalError;
    QString detail;

    QString codeName() const;
    int number() const { return static_cast<int>(code); }
    QString userText() const;
    // "name (number): detail" for the run-time log.
    QString logText() const;
};

Error makeError(ErrorCode code, const QString &detail = {});

// A value or an Error. Never throws; check ok() before value().
template<typename T>
class Result
{
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_data); }
    T &value() & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    const Error &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

template<>
class Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

} // namespace sd
