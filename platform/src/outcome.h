// The layer's one shape of "a value or an error" inside: the value and the error of the
// operation that made it. The error is an errno value, or the operation's own named codes (an
// enum whose E{} means none, as NetError and MutexError). An operation with no value gives its
// error alone. The Win32-style surface turns the error into its own codes.
#pragma once

namespace plat {

// The value means something only when there is no error, unless the operation says otherwise.
template <class T, class E = int> struct Outcome {
    T value{};
    E error{};
    bool ok() const { return error == E{}; }
};

} // namespace plat
