// How the dynamic linker binds a started program's calls into shared
// libraries: as the program was built, looked up again at every call (saving
// every register on the stack each time), or all bound at start.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct binding {
    const char* name;
    const char* variable; // set to 1 in the program's environment, if any
};

inline void PrintTo(const binding& how, std::ostream* out)
{
    *out << how.name;
}

inline constexpr binding as_built{"as_built", nullptr};
inline constexpr binding every_call{"looked_up_at_every_call", "LD_BIND_NOT"};
inline constexpr binding at_start{"all_bound_at_start", "LD_BIND_NOW"};

// The program's environment entries that make it bound so.
inline std::vector<std::string> environment_of(const binding& how)
{
    if (!how.variable)
        return {};
    return {std::string(how.variable) + "=1"};
}
