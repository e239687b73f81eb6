// Overwriting memory that may hold a secret.
#pragma once

#include <cstddef>

// Sets size bytes at data to zero. The compiler cannot leave the stores out,
// not even when nothing reads the memory again before it is freed.
void wipe(char* data, std::size_t size);
