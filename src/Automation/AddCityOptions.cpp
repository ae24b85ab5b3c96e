#include "AddCityOptions.h"

// A nickname that trims to nothing still counts as given: {"--nickname", " ", "--nickname", "A"}
// has no value.
std::optional<AddCityOptions> AddCityOptions::parse(std::span<const std::string> words) {
    AddCityOptions options;
    bool sawNickname = false;
    for (auto word = words.begin(); word != words.end(); ++word) {
        if (*word == "--pinned" && !options.pinned) {
            options.pinned = true;
        } else if (*word == "--nickname" && !sawNickname && std::next(word) != words.end()) {
            sawNickname = true;
            ++word;
            const QString nickname = QString::fromStdString(*word).trimmed();
            if (!nickname.isEmpty())
                options.nickname = nickname;
        } else {
            return std::nullopt;
        }
    }
    return options;
}
