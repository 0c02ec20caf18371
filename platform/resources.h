// resources.h -- the built-in resources: every file of assets/ is built into the executable
#pragma once

#include <cstddef>
#include <cstdint>

// Finds the built-in file `name` (for instance "sky.bmp"). False when there is none.
bool FindResource(const char* name, const std::uint8_t** data, std::size_t* size);
// The same by number: the files in name order, counted from 1.
bool FindResourceById(int id, const std::uint8_t** data, std::size_t* size);
