#pragma once
// What a step raises, for tests that compare the engine's error numbers and texts.
#include <functional>
#include <optional>

#include "platform/Errors.h"

// The error the step raises, or nothing when it runs through.
inline std::optional<kestrine::AppError> errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const kestrine::AppError& error) {
        return error;
    }
    return std::nullopt;
}

inline std::optional<int> errorNumberOf(const std::function<void()>& step)
{
    const auto error = errorOf(step);
    return error ? std::optional<int>(error->number) : std::nullopt;
}

// The same number, 0 when the step raises nothing.
inline int errorNumber(const std::function<void()>& step)
{
    return errorNumberOf(step).value_or(0);
}
