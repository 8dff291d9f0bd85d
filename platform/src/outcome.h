// The layer's one shape of "a value or an error" inside: the value and the errno value of
// the operation that made it. The Win32-style surface turns the error into its own codes.
#pragma once

namespace plat {

// The value means something only when error is 0, unless the operation says otherwise.
template <class T> struct Outcome {
    T value{};
    int error = 0;
    bool ok() const { return error == 0; }
};

} // namespace plat
