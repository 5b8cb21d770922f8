// An environment that holds the given variables and no others, in the form
// the host layer and the media library read one: a function of a name.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

inline std::function<std::optional<std::string>(std::string_view)> environment_of(
    std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        if (auto it = vars.find(std::string(name)); it != vars.end()) return it->second;
        return std::nullopt;
    };
}

}  // namespace test_support
