#include "SavedZone.h"

#include "ZoneLabel.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {
std::optional<QString> trimmedNickname(const std::optional<QString>& customLabel) {
    if (!customLabel)
        return std::nullopt;
    QString trimmed = customLabel->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
// Cuts at a grapheme boundary at or before the limit, so no letter loses its accent or half of
// its surrogate pair.
std::optional<QString> shownNickname(const std::optional<QString>& customLabel) {
    std::optional<QString> nickname = trimmedNickname(customLabel);
    if (!nickname || nickname->size() <= SavedZone::shownNicknameLimit)
        return nickname;
    // One unit past the limit tells whether the limit falls inside a cluster.
    const qsizetype seen = SavedZone::shownNicknameLimit + 1;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, nickname->constData(), seen);
    finder.setPosition(SavedZone::shownNicknameLimit);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return nickname->left(std::max<qsizetype>(finder.position(), 0)) + QChar(0x2026);
}
} // namespace

QString SavedZone::displayName() const {
    return shownNickname(customLabel).value_or(ZoneLabel::cityName(identifier));
}

QString SavedZone::editableName() const {
    return trimmedNickname(customLabel).value_or(ZoneLabel::cityName(identifier));
}

QString SavedZone::displayLabel() const {
    if (auto nickname = shownNickname(customLabel))
        return *nickname;
    const auto& codes = ZoneLabel::shortCodes();
    const auto code = codes.constFind(identifier);
    return code != codes.constEnd() ? *code : ZoneLabel::fallbackCode(identifier);
}
