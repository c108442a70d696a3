#pragma once

#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

// Closing a window that has drawn makes Mesa unload its driver before the
// leak check at exit runs, and the driver's last small blocks would then show
// as unnamed leaks. Called once a window is open, this keeps every library
// loaded by then mapped until exit, so only leaks of the game's own code are
// reported.
inline void keep_loaded_libraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
