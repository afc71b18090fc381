#pragma once

#ifndef _WIN32
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stadivox::test {

// Sets environment variables (none: unset) while it lives, and puts them back as they were.
// Programs started meanwhile inherit them.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            Put(it->first, it->second);
        }
    }

    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        Put(name, value);
    }

private:
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace stadivox::test
#endif
