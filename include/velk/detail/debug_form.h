#pragma once

// How assertion messages show a value. This header is reached from <velk/velk.h>, so it includes
// no heavy standard header: the text is built in a DebugText, whose storage and every formatting
// step (numbers, quoting, streams) live in the library. What stays here are thin templates that
// pick the form from the value's type.

#include <cstddef>
#include <iosfwd>
#include <type_traits>

#include "velk/detail/text_ref.h"

namespace velk {

// The text of a value in debug form: an owned, growable buffer of characters. It converts to
// TextRef, and to std::string or std::string_view (anything built from a pointer and a length),
// so that code that wants a std::string gets one: `std::string text = debug_form(value);`.
class DebugText {
 public:
  DebugText() noexcept = default;
  explicit DebugText(TextRef text) { append(text); }
  DebugText(DebugText&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  DebugText& operator=(DebugText&& other) noexcept {
    DebugText moved(static_cast<DebugText&&>(other));
    swap(moved);
    return *this;
  }
  DebugText(const DebugText&) = delete;
  DebugText& operator=(const DebugText&) = delete;
  ~DebugText() { release(data_); }

  void append(TextRef text);
  DebugText& operator+=(TextRef text) {
    append(text);
    return *this;
  }

  const char* data() const noexcept { return data_ != nullptr ? data_ : ""; }
  std::size_t size() const noexcept { return size_; }
  TextRef text() const noexcept { return {data(), size_}; }
  operator TextRef() const noexcept { return text(); }  // NOLINT: implicit

  template <class Text>
  requires(!__is_same(Text, TextRef) &&
           requires(const char* data, std::size_t size) { Text(data, size); })
  operator Text() const {  // NOLINT: implicit
    return Text(data(), size_);
  }

  friend bool operator==(const DebugText& a, TextRef b) noexcept { return a.text() == b; }

 private:
  void swap(DebugText& other) noexcept {
    char* data = data_;
    std::size_t size = size_, capacity = capacity_;
    data_ = other.data_, size_ = other.size_, capacity_ = other.capacity_;
    other.data_ = data, other.size_ = size, other.capacity_ = capacity;
  }
  static void release(char* data) noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

template <class T>
DebugText debug_form(const T& value);

// The formatting steps, out of line (runner/assertions/debug_form.cpp).
namespace detail {

void write_signed(DebugText& out, long long value);
void write_unsigned(DebugText& out, unsigned long long value);
// The shortest decimal that reads back as the same value (0.30000000000000004, 0.3, 1e+100).
void write_float(DebugText& out, float value);
void write_float(DebugText& out, double value);
void write_float(DebugText& out, long double value);
// Between double quotes, escaped as debug_quote (utf8.h) does.
void write_quoted(DebugText& out, TextRef text);
// "0x7ffd5c3e1a40", or "nullptr" for a null pointer.
void write_address(DebugText& out, const void* address);
// "<type> (size bytes: 01 02 ...)": a value that has no readable form, told apart by its bytes.
void write_bytes(DebugText& out, TextRef type, const void* bytes, std::size_t size);
// A value through its stream insertion operator, into a string stream the library owns.
void write_streamed(DebugText& out, const void* value,
                    void (*put)(std::ostream& stream, const void* value));

// The name of T as the compiler spells it, read from the signature of this function, so that no
// run-time type information is needed.
template <class T>
constexpr TextRef type_name() {
  const char* signature = __PRETTY_FUNCTION__;
  std::size_t start = 0;
  while (signature[start] != '\0' &&
         !(signature[start] == 'T' && signature[start + 1] == ' ' && signature[start + 2] == '=' &&
           signature[start + 3] == ' ')) {
    ++start;
  }
  if (signature[start] == '\0') return "unknown type";
  start += 4;
  std::size_t end = start;
  int depth = 0;
  while (signature[end] != '\0' &&
         !(depth == 0 && (signature[end] == ';' || signature[end] == ']'))) {
    if (signature[end] == '[') ++depth;
    if (signature[end] == ']') --depth;
    ++end;
  }
  return TextRef(signature + start, end - start);
}

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

template <class T>
concept TextLike = __is_same(T, TextRef) || requires(const T& value) {
  static_cast<const char*>(value.data());
  static_cast<std::size_t>(value.size());
  value.substr(0);
  value.find('a');
};

template <class T>
concept OptionalLike = requires(const T& value) {
  typename T::value_type;
  static_cast<bool>(value.has_value());
  *value;
};

template <class T>
concept VariantLike = requires(const T& value) {
  static_cast<std::size_t>(value.index());
  static_cast<bool>(value.valueless_by_exception());
};

template <class T>
concept RangeLike = std::is_array_v<T> || requires(const T& value) {
  value.begin() != value.end();
} || requires(const T& value) {
  begin(value) != end(value);
};

// A class template's type arguments, counted: std::tuple and std::pair are read through them and
// get<I> (found through the value's namespace), so that <tuple> and <utility> are not needed here.
template <class T>
struct TypeArguments {
  static constexpr std::size_t count = 0;
};
template <template <class...> class Template, class... Args>
struct TypeArguments<Template<Args...>> {
  static constexpr std::size_t count = sizeof...(Args);
};

template <class T>
constexpr bool starts_with_name(TextRef prefix) {
  const TextRef name = type_name<T>();
  if (name.size() < prefix.size()) return false;
  return TextRef(name.data(), prefix.size()) == prefix;
}

template <class T>
concept TupleLike = (starts_with_name<T>("std::tuple<") || starts_with_name<T>("std::pair<")) &&
                    TypeArguments<T>::count > 0;

// Converts to anything: brace-initializing an aggregate with n of these tells whether it has at
// least n fields.
struct AnyField {
  template <class Field>
  operator Field() const;  // NOLINT: implicit, never defined
};

// Aggregates print field by field up to this many fields; larger ones by their bytes.
inline constexpr std::size_t kMaxFields = 12;

template <class T, std::size_t... Taken>
constexpr std::size_t count_fields() {
  if constexpr (sizeof...(Taken) > kMaxFields) {
    return kMaxFields + 1;
  } else if constexpr (requires { T{(static_cast<void>(Taken), AnyField{})..., AnyField{}}; }) {
    return count_fields<T, Taken..., sizeof...(Taken)>();
  } else {
    return sizeof...(Taken);
  }
}

template <class T>
concept FieldWise = __is_aggregate(T) && __is_class(T) &&
                    !__is_union(T) && count_fields<T>() >= 1 && count_fields<T>() <= kMaxFields;

inline void append_all(DebugText&) {}
template <class First, class... Rest>
void append_all(DebugText& out, const First& first, const Rest&... rest) {
  out += debug_form(first);
  if constexpr (sizeof...(rest) > 0) {
    out += ", ";
    append_all(out, rest...);
  }
}

#define VELK_DETAIL_FIELDS(n, ...)     \
  if constexpr (fields == n) {         \
    const auto& [__VA_ARGS__] = value; \
    append_all(out, __VA_ARGS__);      \
  }

template <class T>
void write_fields(DebugText& out, const T& value) {
  constexpr std::size_t fields = count_fields<T>();
  out += "{";
  VELK_DETAIL_FIELDS(1, a)
  VELK_DETAIL_FIELDS(2, a, b)
  VELK_DETAIL_FIELDS(3, a, b, c)
  VELK_DETAIL_FIELDS(4, a, b, c, d)
  VELK_DETAIL_FIELDS(5, a, b, c, d, e)
  VELK_DETAIL_FIELDS(6, a, b, c, d, e, f)
  VELK_DETAIL_FIELDS(7, a, b, c, d, e, f, g)
  VELK_DETAIL_FIELDS(8, a, b, c, d, e, f, g, h)
  VELK_DETAIL_FIELDS(9, a, b, c, d, e, f, g, h, i)
  VELK_DETAIL_FIELDS(10, a, b, c, d, e, f, g, h, i, j)
  VELK_DETAIL_FIELDS(11, a, b, c, d, e, f, g, h, i, j, k)
  VELK_DETAIL_FIELDS(12, a, b, c, d, e, f, g, h, i, j, k, l)
  out += "}";
}

#undef VELK_DETAIL_FIELDS

template <std::size_t I, class T>
void write_elements(DebugText& out, const T& value) {
  if constexpr (I < TypeArguments<T>::count) {
    if constexpr (I > 0) out += ", ";
    out += debug_form(get<I>(value));
    write_elements<I + 1>(out, value);
  }
}

template <class T>
void put_streamed(std::ostream& stream, const void* value) {
  stream << *static_cast<const T*>(value);
}

template <class T>
void write_value(DebugText& out, const T& value) {
  if constexpr (__is_same(T, bool)) {
    out += value ? "true" : "false";
  } else if constexpr (__is_same(T, decltype(nullptr))) {
    out += "nullptr";
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      write_signed(out, value);
    } else {
      write_unsigned(out, value);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    write_float(out, value);
  } else if constexpr (__is_same(T, const char*) || __is_same(T, char*)) {
    if (value == nullptr) {
      out += "nullptr";
    } else {
      write_quoted(out, TextRef(value));
    }
  } else if constexpr (std::is_array_v<T> && __is_same(std::remove_extent_t<T>, char)) {
    // A literal holds its terminating zero; a buffer may hold text shorter than itself.
    std::size_t size = 0;
    while (size < sizeof(T) && value[size] != '\0') ++size;
    write_quoted(out, TextRef(value, size));
  } else if constexpr (TextLike<T>) {
    write_quoted(out, TextRef(value));
  } else if constexpr (type_name<T>() == TextRef("std::nullopt_t")) {
    out += "None";
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (Streamable<T> && !std::is_convertible_v<T, int>) {
      write_streamed(out, &value, &put_streamed<T>);
    } else {
      out += type_name<T>();
      out += "(";
      write_value(out, static_cast<std::underlying_type_t<T>>(value));
      out += ")";
    }
  } else if constexpr (std::is_pointer_v<T>) {
    write_address(out, (const void*)value);
  } else if constexpr (Streamable<T>) {
    write_streamed(out, &value, &put_streamed<T>);
  } else if constexpr (OptionalLike<T>) {
    if (value.has_value()) {
      out += "Some(";
      out += debug_form(*value);
      out += ")";
    } else {
      out += "None";
    }
  } else if constexpr (VariantLike<T>) {
    if (value.valueless_by_exception()) {
      out += "<valueless ";
      out += type_name<T>();
      out += ">";
    } else {
      visit([&out](const auto& alternative) { out += debug_form(alternative); }, value);
    }
  } else if constexpr (RangeLike<T>) {
    out += "[";
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ", ";
      first = false;
      out += debug_form(element);
    }
    out += "]";
  } else if constexpr (TupleLike<T>) {
    out += "(";
    write_elements<0>(out, value);
    out += ")";
  } else if constexpr (FieldWise<T>) {
    write_fields(out, value);
  } else if constexpr (std::is_trivially_copyable_v<T>) {
    write_bytes(out, type_name<T>(), &value, sizeof(T));
  } else {
    write_bytes(out, type_name<T>(), nullptr, 0);
  }
}

}  // namespace detail

// How assertion messages show a value: integers as plain decimal digits, floating values in the
// shortest form that reads back the same, texts quoted with escapes, values with a stream
// insertion operator through it. Values without one still read: an enumeration as Type(value),
// an optional as Some(value) or None (std::nullopt too), a variant as its alternative, a range as
// [a, b, c], a tuple or pair as (a, b), an aggregate field by field as {a, b}, a pointer as its
// address; anything else as <type name> with its bytes when it is trivially copyable, so that two
// different values never read the same.
template <class T>
DebugText debug_form(const T& value) {
  DebugText out;
  detail::write_value(out, value);
  return out;
}

}  // namespace velk
