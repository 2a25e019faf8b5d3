// The error of a checked reader: a file that cannot be used.
#pragma once

#include <stdexcept>
#include <string>

namespace trelvik {

// what() reads "<file>: <what is wrong>".
class InputError : public std::runtime_error {
public:
    InputError(const std::string& file, const std::string& what) : std::runtime_error(file + ": " + what) {}
};

}  // namespace trelvik
