#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>

// The words after `cities add TZ`: `--pinned` and `--nickname NAME`, each at most once, in either
// order. `--nickname` takes the next word whatever it is, even `--pinned`.
struct AddCityOptions {
    // Trimmed of white space and line breaks; none when nothing remains.
    std::optional<QString> nickname;
    bool pinned = false;

    // No value for an unknown word, a repeated option or `--nickname` as the last word.
    static std::optional<AddCityOptions> parse(std::span<const std::string> words);
};
