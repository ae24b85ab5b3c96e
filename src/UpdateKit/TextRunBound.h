#pragma once

#include <QString>
#include <QStringView>

namespace UpdateKit {

// Passes text of HTML on, leaving out what would make its layout take seconds:
// - A letter followed by thousands of combining marks is one cluster, which layout shapes and
//   measures as a whole, in time that grows faster than its length. Combining here: marks and
//   the zero-width joiner and non-joiner, each by itself, so that the text given again comes out
//   the same. At most maximumCombiningRun of them in a row are kept, as Unicode's stream-safe
//   text format allows; the rest are left out.
// - Every change of script or writing direction starts a run that layout shapes apart, at some
//   microseconds each. Letters and digits of another script or direction than the one before
//   them count; spaces and punctuation do not. After maximumRunChanges, the rest of the text is
//   left out.
// Character references (&#769;, &#x301;, &zwj;) count as the characters they name. Counting goes
// on across calls, since markup between two parts of the text does not end a cluster or a run.
// Any thread.
class TextRunBound {
public:
    static constexpr int maximumCombiningRun = 30;
    static constexpr int maximumRunChanges = 10000;

    void append(QStringView text, QString& out);

private:
    // Whether the character starts a new run of script and direction.
    bool startsARun(char32_t character);

    int m_combiningRun = 0;
    int m_runChanges = 0;
    // The script and direction class of the last letter or digit; -1 before the first.
    int m_runKind = -1;
};

} // namespace UpdateKit
