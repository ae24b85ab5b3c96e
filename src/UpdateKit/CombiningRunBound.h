#pragma once

#include <QString>
#include <QStringView>

namespace UpdateKit {

// Passes text of HTML on with runs of combining characters cut short. A letter followed by
// thousands of combining marks is one cluster, which text layout shapes and measures as a whole,
// in time that grows faster than its length. Combining here: marks and the zero-width joiner and
// non-joiner, each by itself, so that the text given again comes out the same. Character
// references (&#769;, &#x301;, &zwj;) count as the characters they name. At most maximumRun such
// characters in a row are kept, as Unicode's stream-safe text format allows; the rest are left
// out. The run goes on across calls, since markup between two parts of the text does not end a
// cluster. Any thread.
class CombiningRunBound {
public:
    static constexpr int maximumRun = 30;

    void append(QStringView text, QString& out);

private:
    int m_run = 0;
};

} // namespace UpdateKit
