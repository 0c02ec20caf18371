// resources.cpp -- the files of assets/ built into the executable, found by name or number
#include <cstring>

#include "platform/resources.h"

// The table that the build generates from assets/ (resources_data.S), in name order and ended
// by an entry whose name is null.
struct ResourceEntry {
    const char* name;
    const std::uint8_t* data;
    std::uint64_t size;
};
extern "C" const ResourceEntry frostrally_resources[];

bool FindResource(const char* name, const std::uint8_t** data, std::size_t* size)
{
    if (!name) return false;
    for (const ResourceEntry* e = frostrally_resources; e->name; ++e) {
        if (std::strcmp(e->name, name) == 0) {
            *data = e->data;
            *size = static_cast<std::size_t>(e->size);
            return true;
        }
    }
    return false;
}

bool FindResourceById(int id, const std::uint8_t** data, std::size_t* size)
{
    for (int i = 1; frostrally_resources[i - 1].name; ++i) {
        if (i == id) {
            *data = frostrally_resources[i - 1].data;
            *size = static_cast<std::size_t>(frostrally_resources[i - 1].size);
            return true;
        }
    }
    return false;
}
