/*
 * Scans text character by character, decoding surrogate pairs and character references, and copies
 * each character's original code units to out unless a bound drops them. The members carry the
 * combining count and the last run kind from one append call to the next.
 */
#include "TextRunBound.h"

#include <algorithm>

namespace UpdateKit {

namespace {

constexpr char32_t zeroWidthNonJoiner = 0x200c;
constexpr char32_t zeroWidthJoiner = 0x200d;
// The longest reference the rich-text parser reads, ';' included.
constexpr qsizetype longestReference = 10;

struct Character {
    char32_t value;
    // Code units it takes in the text.
    qsizetype length;
};

// The character a reference names, as the rich-text parser reads it; nothing else matters here.
char32_t referenced(QStringView name) {
    if (name == u"zwj")
        return zeroWidthJoiner;
    if (name == u"zwnj")
        return zeroWidthNonJoiner;
    // Named references other than zwj and zwnj, such as "&amp;", count as a plain '&', which is
    // neither a mark nor a letter.
    if (name.size() < 2 || name[0] != u'#')
        return u'&';
    const bool hexadecimal = name[1] == u'x' || name[1] == u'X';
    bool ok = false;
    const uint value = name.sliced(hexadecimal ? 2 : 1).toUInt(&ok, hexadecimal ? 16 : 10);
    return ok ? value : u'&';
}

Character characterAt(QStringView text, qsizetype at) {
    const QChar first = text[at];
    if (first == u'&') {
        // Looks at most ten units past the '&'. A space, or the end of the text, before any ';'
        // leaves the '&' alone. For "&#x301;" the ';' is at index 5 of the rest, giving U+0301
        // with length 7.
        const QStringView rest =
            text.sliced(at + 1, std::min(longestReference, text.size() - at - 1));
        for (qsizetype end = 0; end < rest.size() && !rest[end].isSpace(); ++end) {
            if (rest[end] == u';')
                return {referenced(rest.first(end)), end + 2};
        }
        return {u'&', 1};
    }
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(first, text[at + 1]), 2};
    return {first.unicode(), 1};
}

// Left to right, right to left, or a number (which runs apart inside right-to-left text).
int directionClass(char32_t character) {
    switch (QChar::direction(character)) {
    case QChar::DirL:
        return 0;
    case QChar::DirR:
    case QChar::DirAL:
        return 1;
    case QChar::DirEN:
    case QChar::DirAN:
        return 2;
    default:
        return -1;
    }
}

} // namespace

bool TextRunBound::startsARun(char32_t character) {
    const int direction = directionClass(character);
    if (direction < 0)
        return false;
    // The direction is 0 to 2, so script times 3 plus direction gives each pair its own value. The
    // first letter or digit only sets it.
    const int kind = QChar::script(character) * 3 + direction;
    const bool changed = m_runKind >= 0 && kind != m_runKind;
    m_runKind = kind;
    return changed;
}

void TextRunBound::append(QStringView text, QString& out) {
    for (qsizetype at = 0; at < text.size() && m_runChanges <= maximumRunChanges;) {
        const Character character = characterAt(text, at);
        const bool combining = QChar::isMark(character.value) ||
                               character.value == zeroWidthJoiner ||
                               character.value == zeroWidthNonJoiner;
        m_combiningRun = combining ? m_combiningRun + 1 : 0;
        // The character that exceeds maximumRunChanges is not copied, and the loop condition then
        // ends this call and every later one at once.
        if (startsARun(character.value) && ++m_runChanges > maximumRunChanges)
            return;
        // Combining characters past the limit are skipped but still advance the position. The copy
        // keeps the original units, so a reference stays written as a reference.
        if (m_combiningRun <= maximumCombiningRun)
            out += text.sliced(at, character.length);
        at += character.length;
    }
}

} // namespace UpdateKit
