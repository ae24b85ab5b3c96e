#include "VersionComparator.h"

#include <QStringView>
#include <vector>

namespace UpdateKit::VersionComparator {

namespace {

// Only 0 to 9 count as digits: other scripts' digits (fullwidth, Arabic-Indic) read as letters,
// so that a version made of them cannot rank above every plain one.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

struct Part {
    bool isNumber;
    QStringView text;
};

std::vector<Part> split(const QString& version) {
    std::vector<Part> parts;
    qsizetype index = 0;
    while (index < version.size()) {
        const QChar first = version[index];
        if (!first.isLetterOrNumber()) {
            ++index;
            continue;
        }
        const bool isNumber = isDigit(first);
        const qsizetype start = index;
        while (index < version.size() && version[index].isLetterOrNumber() &&
               isDigit(version[index]) == isNumber)
            ++index;
        parts.push_back({isNumber, QStringView(version).sliced(start, index - start)});
    }
    return parts;
}

// Numbers of any length: without leading zeros the longer is larger, equal lengths compare as text.
int compareNumbers(QStringView left, QStringView right) {
    while (left.size() > 1 && left.front() == u'0')
        left = left.sliced(1);
    while (right.size() > 1 && right.front() == u'0')
        right = right.sliced(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

int compare(const QString& left, const QString& right) {
    const auto leftParts = split(left);
    const auto rightParts = split(right);
    const std::size_t common = std::min(leftParts.size(), rightParts.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Part& a = leftParts[i];
        const Part& b = rightParts[i];
        if (a.isNumber != b.isNumber)
            return a.isNumber ? 1 : -1;
        const int order = a.isNumber ? compareNumbers(a.text, b.text) : a.text.compare(b.text);
        if (order != 0)
            return sign(order);
    }
    if (leftParts.size() == rightParts.size())
        return 0;
    // The longer one is later when it goes on with a number, a pre-release when with letters.
    const bool leftLonger = leftParts.size() > rightParts.size();
    const Part& next = leftLonger ? leftParts[common] : rightParts[common];
    return (next.isNumber == leftLonger) ? 1 : -1;
}

} // namespace UpdateKit::VersionComparator
