// Release notes come from the feed as HTML: any text must give markup that a second pass keeps
// as it is (every element closed, nothing left to drop) and that nests no deeper than the bound.
#include "UpdateKit/ReleaseNotesSanitizer.h"

#include <cstdint>
#include <cstdlib>

namespace ReleaseNotesSanitizer = UpdateKit::ReleaseNotesSanitizer;

namespace {

// Every '<' of the output opens or closes an element; br, hr and img have no end.
bool nestsWithinTheBound(const QString& html) {
    int depth = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const QStringView tag = QStringView(html).sliced(at + 1);
        if (tag.startsWith(u'/')) {
            if (--depth < 0)
                return false;
        } else if (!tag.startsWith(u"br>") && !tag.startsWith(u"hr>") && !tag.startsWith(u"img ") &&
                   ++depth > ReleaseNotesSanitizer::maximumDepth) {
            return false;
        }
    }
    return depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString html =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString once = ReleaseNotesSanitizer::sanitized(html);
    if (ReleaseNotesSanitizer::sanitized(once) != once || !nestsWithinTheBound(once))
        std::abort();
    return 0;
}
