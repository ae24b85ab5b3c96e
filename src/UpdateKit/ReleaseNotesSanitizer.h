#pragma once

#include <QString>
#include <QStringView>

namespace UpdateKit::ReleaseNotesSanitizer {

// Beyond these, markup is dropped and its text kept. Rich-text layout takes time that grows with
// the square of the nesting depth and of a list's length, and doubles with each nested table: a
// few hundred bytes of notes could otherwise hold the window for good.
inline constexpr int maximumDepth = 24;
// Items of one list, rows of the table, cells of one row.
inline constexpr int maximumItems = 1000;
// Cells of all tables together, each table counted as its rows times its widest row (layout fills
// the shorter rows up): laying out a cell takes tens of microseconds.
inline constexpr qint64 maximumCells = 2000;
// Paragraphs, headings, quotes, lists and items of the notes together: the rich-text importer
// takes some microseconds over each.
inline constexpr int maximumBlocks = 10000;
// Images of the notes: the rich-text importer goes over the whole paragraph again for each one.
inline constexpr int maximumImages = 32;

// The release notes of a feed item (HTML from a server that is not trusted) rewritten as plain
// formatting that can be shown at once: paragraphs, headings, lists, quotes, preformatted text,
// one table (no table inside another), character formats, links (with their href only) and
// images carried inline (img with a data: src, and its alt). Every other element is dropped and
// its text kept; scripts, styles, titles and comments go with their content; every attribute
// but those named goes. Each element kept is closed. Runs of combining characters are cut short
// and text that changes script or direction too often ends early (TextRunBound). Linear in the
// length of `html`; any thread.
QString sanitized(QStringView html);

} // namespace UpdateKit::ReleaseNotesSanitizer
