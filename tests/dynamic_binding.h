// How the dynamic linker binds a started program's calls into shared
// libraries: as the program was built, looked up again at every call (saving
// every register on the stack each time), or all bound at start.
#pragma once

#include <cstdlib>
#include <ostream>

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

// Sets the binding's variable for the programs started while it lives.
class bound {
public:
    explicit bound(const binding& how) : variable_(how.variable)
    {
        if (variable_)
            setenv(variable_, "1", 1);
    }
    ~bound()
    {
        if (variable_)
            unsetenv(variable_);
    }
    bound(const bound&) = delete;
    bound& operator=(const bound&) = delete;

private:
    const char* variable_;
};
