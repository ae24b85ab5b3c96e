#pragma once

#include <cctype>
#include <string>
#include <string_view>

// The name of a parameterised test row, made from the words that describe it: each run of
// characters other than ASCII letters and digits becomes one underscore ("app settings Menu bar"
// becomes app_settings_Menu_bar), so a failure names the row by its case, not by its index.
// GoogleTest refuses two rows of one suite with the same name when the program starts.
inline std::string testCaseName(std::string_view description) {
    std::string name;
    bool apart = false;
    for (const char c : description) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || !std::isalnum(byte)) {
            apart = true;
            continue;
        }
        if (apart && !name.empty())
            name += '_';
        name += c;
        apart = false;
    }
    return name;
}
