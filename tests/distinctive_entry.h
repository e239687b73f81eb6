// Entries that a scan of a program's memory can find only where the program
// kept a copy of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Letters and digits, size of them, in an order that nothing else in the
// program has; another seed gives another entry of the same size.
inline std::string distinctive_entry(std::size_t size, std::uint32_t seed = 0)
{
    constexpr std::string_view alphabet =
        "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(size) + seed * 7919u;
    std::string entry;
    while (entry.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        entry += alphabet[state % alphabet.size()];
    }
    return entry;
}
