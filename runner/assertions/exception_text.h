#pragma once

#include <string>
#include <string_view>

namespace velk {

// The fault report message of a failed exception assertion: "assertion `{clause}` failed:
// {happened}", the clause being "throws {expected_type}", or "does not throw" when
// `expected_type` is empty. An expectation says the same with its own word
// (expectation_message).
std::string exception_failure_text(std::string_view expected_type, std::string_view happened);

// What was thrown, in words: "`{type}` was thrown: \"{what}\"" (the message quoted with escapes)
// for a std::exception, "`{type}` was thrown, whose what() is null" when it gives no message.
std::string thrown_exception_text(std::string_view type, const char* what);

// "a value of type `{type}` was thrown", for a thrown value that is no std::exception.
std::string thrown_value_text(std::string_view type);

// "{thrown}, which does not contain \"{text}\"".
std::string lacking_text(std::string_view thrown, std::string_view text);

}  // namespace velk
