/*
 * Runs a terminfo string as a small stack program: plain bytes are copied to the output, while %
 * operations move values on a stack, calculate, print or branch. One read position drives it all,
 * so a conditional works by moving that position past the branch not taken. The first failure is
 * recorded and ends the main loop, and the caller gets the error instead of partial output. Stack,
 * output and dynamic variables live for one expansion, while the static variables belong to the
 * caller. Taking out padding is a separate pass over finished bytes.
 */
#include "runner/term/parameterized_string.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "runner/term/print_format.h"

namespace velk {
namespace {

constexpr std::size_t kParameterCount = 9;

// Stack values borrow their texts from the parameters, which outlive the expansion.
using Value = std::variant<std::int32_t, std::string_view>;

// Arithmetic wraps around like the C int arithmetic of the format's origins, without the
// undefined behaviour of signed overflow.
std::int32_t wrap(std::int64_t value) {
  // The step through unsigned keeps the low 32 bits: 2147483647 + 1 arrives as 2147483648 and
  // leaves as -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Serves one expansion, since run() moves the output away and nothing resets the position or the
// stack. The popping helpers return an empty optional after calling fail(), so their callers only
// have to stop, without reporting again.
class Expander {
 public:
  Expander(std::string_view input, std::span<const TermParameter> parameters,
           StaticVariables& statics)
      : input_(input), statics_(statics) {
    parameters_.fill(std::int32_t{0});
    for (std::size_t k = 0; k < parameters.size() && k < kParameterCount; ++k) {
      // The lambda takes the parameter by reference, so a text becomes a view of the caller's
      // string; a copy taken here would leave the view dangling.
      parameters_[k] = std::visit([](const auto& p) -> Value { return p; }, parameters[k]);
    }
  }

  Expansion run() {
    while (pos_ < input_.size()) {
      const char c = input_[pos_++];
      if (c != '%') {
        emit(std::string_view(&c, 1));
      } else {
        operation();
      }
      // Checked after each byte or operation, since fail() only records the message and the
      // operation that called it returns normally.
      if (error_) return ExpansionError{std::move(*error_)};
    }
    return std::move(out_);
  }

 private:
  void fail(std::string message) {
    if (!error_) error_ = std::move(message);
  }

  void emit(std::string_view bytes) {
    if (out_.size() + bytes.size() > kMaxExpansionSize) {
      fail("the expansion is longer than " + std::to_string(kMaxExpansionSize) + " bytes");
      return;
    }
    out_.append(bytes);
  }

  std::optional<char> next() {
    if (pos_ >= input_.size()) return std::nullopt;
    return input_[pos_++];
  }

  void push(Value value) {
    if (stack_.size() >= kMaxStackDepth) {
      fail("the stack is deeper than " + std::to_string(kMaxStackDepth) + " values");
      return;
    }
    stack_.push_back(value);
  }

  std::optional<Value> pop(char op) {
    if (stack_.empty()) {
      fail(std::string("missing operand for %") + op);
      return std::nullopt;
    }
    Value value = stack_.back();
    stack_.pop_back();
    return value;
  }

  std::optional<std::int32_t> pop_number(char op) {
    auto value = pop(op);
    if (!value) return std::nullopt;
    if (const auto* number = std::get_if<std::int32_t>(&*value)) return *number;
    fail(std::string("%") + op + " needs a number but found a text");
    return std::nullopt;
  }

  std::optional<std::string_view> pop_text(char op) {
    auto value = pop(op);
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string_view>(&*value)) return *text;
    fail(std::string("%") + op + " needs a text but found a number");
    return std::nullopt;
  }

  void operation() {
    const auto op = next();
    if (!op) return fail("incomplete % operation at the end of the string");
    switch (*op) {
      case '%':
        return emit("%");
      case 'c':
        if (const auto v = pop_number('c')) {
          const char byte = static_cast<char>(static_cast<unsigned char>(*v));
          emit(std::string_view(&byte, 1));
        }
        return;
      case 'p':
        return push_parameter();
      case 'P':
      case 'g':
        return variable(*op);
      case '\'':
        return character_constant();
      case '{':
        return integer_constant();
      case 'l':
        if (const auto text = pop_text('l')) push(static_cast<std::int32_t>(text->size()));
        return;
      case 'i':
        for (std::size_t k = 0; k < 2; ++k) {
          // Turns a zero-based row and column into one-based ones: parameters 4 and 9 read as 5
          // and 10 from here on. A text parameter stays as it is.
          if (auto* number = std::get_if<std::int32_t>(&parameters_[k])) {
            *number = wrap(std::int64_t{*number} + 1);
          }
        }
        return;
      case '!':
      case '~':
        if (const auto v = pop_number(*op)) push(*op == '!' ? std::int32_t{*v == 0} : ~*v);
        return;
      // These have no effect when run; they are marks that skip_branch counts.
      case '?':
      case ';':
        return;
      case 't':
        // A non-zero condition just lets the then-part run. With
        // %?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%; a parameter of 3 prints 3 and 3, then %e jumps to
        // the end; 12 makes the test 0, so reading resumes after %e and prints 9 and 4.
        if (const auto v = pop_number('t'); v && *v == 0) skip_branch(true);
        return;
      case 'e':
        // Reached only at the end of a then-part that ran: the else-part is skipped.
        return skip_branch(false);
      default:
        break;
    }
    if (std::string_view("+-*/m&|^=<>AO").find(*op) != std::string_view::npos) {
      return binary(*op);
    }
    if (std::string_view(":# .0123456789doxXs").find(*op) != std::string_view::npos) {
      return print(*op);
    }
    fail(std::string("unsupported operation %") + *op);
  }

  void push_parameter() {
    const auto digit = next();
    if (!digit || *digit < '1' || *digit > '9') return fail("%p needs a parameter number 1 to 9");
    push(parameters_[static_cast<std::size_t>(*digit - '1')]);
  }

  void variable(char op) {
    const auto name = next();
    std::int32_t* slot = nullptr;
    if (name && *name >= 'a' && *name <= 'z')
      slot = &dynamic_[static_cast<std::size_t>(*name - 'a')];
    if (name && *name >= 'A' && *name <= 'Z') {
      slot = &statics_.values[static_cast<std::size_t>(*name - 'A')];
    }
    if (slot == nullptr) return fail(std::string("%") + op + " needs a variable name a-z or A-Z");
    if (op == 'g') return push(*slot);
    // Stored at once: a static variable set here keeps its value for the next expansion even if
    // this one fails later.
    if (const auto v = pop_number('P')) *slot = *v;
  }

  void character_constant() {
    const auto c = next();
    // An empty optional compares unequal to a character, so a string that ends before the closing
    // quote fails here too. The character itself may be a percent sign: %'%' pushes 37.
    if (!c || next() != '\'') return fail("unterminated character constant %'");
    push(static_cast<std::int32_t>(static_cast<unsigned char>(*c)));
  }

  void integer_constant() {
    std::int64_t value = 0;
    bool any = false;
    for (auto c = next(); c != '}'; c = next()) {
      if (!c || !is_digit(*c)) return fail("malformed integer constant %{");
      value = value * 10 + (*c - '0');
      // Checked at every digit, so the 64-bit value cannot overflow however many digits follow.
      if (value > INT32_MAX) return fail("integer constant out of range in %{");
      any = true;
    }
    if (!any) return fail("empty integer constant %{}");
    push(static_cast<std::int32_t>(value));
  }

  void binary(char op) {
    // The right operand was pushed last and comes off first: %{5}%{3}%- is 5 - 3 = 2.
    const auto y = pop_number(op);
    if (!y) return;
    const auto x = pop_number(op);
    if (!x) return;
    // Widened to 64 bits so that no operation overflows before wrap(): -2147483648 / -1 would be
    // undefined in 32 bits, but here it becomes 2147483648 and wraps to -2147483648.
    const std::int64_t a = *x;
    const std::int64_t b = *y;
    switch (op) {
      case '+':
        return push(wrap(a + b));
      case '-':
        return push(wrap(a - b));
      case '*':
        return push(wrap(a * b));
      case '/':
      case 'm':
        if (b == 0) return fail(std::string("division by zero in %") + op);
        return push(wrap(op == '/' ? a / b : a % b));
      case '&':
        return push(*x & *y);
      case '|':
        return push(*x | *y);
      case '^':
        return push(*x ^ *y);
      case '=':
        return push(std::int32_t{a == b});
      case '<':
        return push(std::int32_t{a < b});
      case '>':
        return push(std::int32_t{a > b});
      case 'A':
        return push(std::int32_t{a != 0 && b != 0});
      case 'O':
        return push(std::int32_t{a != 0 || b != 0});
      default:
        return;
    }
  }

  std::optional<std::size_t> field_number() {
    // No digits give 0, which means no minimum width or, after a '.', a precision of 0. The
    // position is left on the first non-digit.
    std::size_t value = 0;
    while (pos_ < input_.size() && is_digit(input_[pos_])) {
      value = value * 10 + static_cast<std::size_t>(input_[pos_++] - '0');
      if (value > kMaxFieldWidth) {
        fail("field width or precision above " + std::to_string(kMaxFieldWidth));
        return std::nullopt;
      }
    }
    return value;
  }

  // "%[[:]flags][width[.precision]][doxXs]"; '-' and '+' are flags only after ':', since
  // "%-" and "%+" are arithmetic. A leading '0' is the zero-padding flag, as in printf.
  void print(char first) {
    // Steps back onto the character operation() already consumed, so that it can be read below as
    // a flag, a digit or the conversion.
    --pos_;
    PrintFormat format;
    std::string_view flags = "# 0";
    if (first == ':') {
      ++pos_;
      flags = "-+# 0";
    }
    // Stops at the first other character, so in %05d the 0 is a flag and 5 the width, while in
    // %10d the 0 belongs to the width.
    while (pos_ < input_.size() && flags.find(input_[pos_]) != std::string_view::npos) {
      switch (input_[pos_++]) {
        case '-':
          format.left = true;
          break;
        case '+':
          format.plus = true;
          break;
        case '#':
          format.alternate = true;
          break;
        case ' ':
          format.space = true;
          break;
        default:
          format.zero = true;
          break;
      }
    }
    const auto width = field_number();
    if (!width) return;
    format.width = *width;
    if (pos_ < input_.size() && input_[pos_] == '.') {
      ++pos_;
      format.precision = field_number();
      if (!format.precision) return;
    }
    const auto conversion = next();
    if (!conversion || std::string_view("doxXs").find(*conversion) == std::string_view::npos) {
      return fail("malformed format in a % operation: expected one of d o x X s");
    }
    format.conversion = *conversion;
    if (format.conversion == 's') {
      if (const auto text = pop_text('s')) emit(format_text(format, *text));
    } else if (const auto number = pop_number(format.conversion)) {
      emit(format_number(format, *number));
    }
  }

  // Moves past the branch that is not taken: to just after the matching %e (when `to_else`)
  // or the matching %;. Nested conditionals are stepped over; a string that ends first simply
  // ends the expansion, the way terminals' own descriptions are read.
  void skip_branch(bool to_else) {
    // Counts the nested %? still open; above 0, an %e or %; belongs to an inner conditional. When
    // the aim is %;, each %e of an else-if chain is passed over, so a later branch cannot run as
    // well.
    int depth = 0;
    while (pos_ < input_.size()) {
      if (input_[pos_++] != '%') continue;
      const auto op = next();
      if (!op) return;
      if (*op == '\'') {
        pos_ = std::min(pos_ + 2, input_.size());  // a quoted '%' or ';' is no operation
      } else if (*op == '?') {
        ++depth;
      } else if (*op == ';') {
        if (depth == 0) return;
        --depth;
      } else if (*op == 'e' && depth == 0 && to_else) {
        return;
      }
    }
  }

  std::string_view input_;
  StaticVariables& statics_;
  std::array<Value, kParameterCount> parameters_;
  std::array<std::int32_t, 26> dynamic_{};
  std::vector<Value> stack_;
  std::string out_;
  std::size_t pos_ = 0;
  std::optional<std::string> error_;
};

// The length of the padding specification at the start of `text`, or 0 when there is none.
std::size_t padding_length(std::string_view text) {
  if (!text.starts_with("$<")) return 0;
  std::size_t k = 2;
  const std::size_t digits_at = k;
  while (k < text.size() && is_digit(text[k])) ++k;
  if (k == digits_at) return 0;
  // A '.' without a digit stays unread and then fails the test for '>', so $<5.> is no padding.
  if (k + 1 < text.size() && text[k] == '.' && is_digit(text[k + 1])) k += 2;
  bool star = false;
  bool slash = false;
  for (; k < text.size(); ++k) {
    if (text[k] == '*' && !star) {
      star = true;
    } else if (text[k] == '/' && !slash) {
      slash = true;
    } else {
      break;
    }
  }
  return k < text.size() && text[k] == '>' ? k + 1 : 0;
}

}  // namespace

std::string remove_padding(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t dollar = bytes.find('$');
    out.append(bytes.substr(0, dollar));
    if (dollar == std::string_view::npos) break;
    bytes.remove_prefix(dollar);
    const std::size_t padding = padding_length(bytes);
    if (padding == 0) {
      // Only the '$' is given up, because a real specification may start right after it: $$<5>x
      // becomes $x. Bytes already moved to the output are not searched again.
      out.push_back('$');
      bytes.remove_prefix(1);
    } else {
      bytes.remove_prefix(padding);
    }
  }
  return out;
}

Expansion expand_parameterized(std::string_view capability,
                               std::span<const TermParameter> parameters,
                               StaticVariables& statics) {
  return Expander(capability, parameters, statics).run();
}

}  // namespace velk
