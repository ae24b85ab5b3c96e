#include "SavedZone.h"

#include "ZoneLabel.h"

namespace {
std::optional<QString> trimmedNickname(const std::optional<QString>& customLabel) {
    if (!customLabel)
        return std::nullopt;
    QString trimmed = customLabel->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
} // namespace

QString SavedZone::displayName() const {
    return trimmedNickname(customLabel).value_or(ZoneLabel::cityName(identifier));
}

QString SavedZone::displayLabel() const {
    if (auto nickname = trimmedNickname(customLabel))
        return *nickname;
    const auto& codes = ZoneLabel::shortCodes();
    const auto code = codes.constFind(identifier);
    return code != codes.constEnd() ? *code : ZoneLabel::fallbackCode(identifier);
}
