/*
 * Rewrites untrusted HTML in one forward pass. Text between tags goes through TextRunBound, and
 * each tag is parsed, checked against a fixed table of elements and written back with only a few
 * attributes. A stack of open elements mirrors what has been written. End tags close through it,
 * implied closings (items, rows, cells, paragraphs) pop it, and the end of the input closes
 * whatever remains. Counters on the stack entries and on the Sanitizer enforce the header's limits
 * on depth, items per container, table cells, blocks and images. A refused start tag writes
 * nothing and pushes nothing, so its text stays in the enclosing element.
 */
#include "ReleaseNotesSanitizer.h"

#include "TextRunBound.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace UpdateKit::ReleaseNotesSanitizer {

namespace {

// How an element takes part in the structure. Items, rows and cells close an open sibling, as
// in HTML, where their end tags may be left out; each is kept only inside its container.
enum class Kind { phrase, block, list, item, table, row, cell, empty };

struct Element {
    const char* name;
    Kind kind;
};

// known() returns pointers into this array, and end() compares those pointers, so each name
// appears here once.
constexpr Element elements[] = {
    {"a", Kind::phrase},     {"b", Kind::phrase},      {"big", Kind::phrase},
    {"cite", Kind::phrase},  {"code", Kind::phrase},   {"del", Kind::phrase},
    {"em", Kind::phrase},    {"i", Kind::phrase},      {"ins", Kind::phrase},
    {"kbd", Kind::phrase},   {"s", Kind::phrase},      {"samp", Kind::phrase},
    {"small", Kind::phrase}, {"strike", Kind::phrase}, {"strong", Kind::phrase},
    {"sub", Kind::phrase},   {"sup", Kind::phrase},    {"tt", Kind::phrase},
    {"u", Kind::phrase},     {"var", Kind::phrase},    {"blockquote", Kind::block},
    {"div", Kind::block},    {"h1", Kind::block},      {"h2", Kind::block},
    {"h3", Kind::block},     {"h4", Kind::block},      {"h5", Kind::block},
    {"h6", Kind::block},     {"p", Kind::block},       {"pre", Kind::block},
    {"dl", Kind::list},      {"ol", Kind::list},       {"ul", Kind::list},
    {"dd", Kind::item},      {"dt", Kind::item},       {"li", Kind::item},
    {"table", Kind::table},  {"tr", Kind::row},        {"td", Kind::cell},
    {"th", Kind::cell},      {"br", Kind::empty},      {"hr", Kind::empty},
    {"img", Kind::empty},
};

// Elements that go with their content.
constexpr const char* withContent[] = {"script", "style", "template", "textarea", "title", "xmp"};

// readTag has lowercased the name and every table name is lowercase, so an exact comparison
// matches any case of the source tag.
const Element* known(QStringView name) {
    for (const Element& element : elements) {
        if (name == QLatin1String(element.name))
            return &element;
    }
    return nullptr;
}

bool goesWithContent(QStringView name) {
    for (const char* dropped : withContent) {
        if (name == QLatin1String(dropped))
            return true;
    }
    return false;
}

bool is(const Element& element, const char* name) {
    return QLatin1String(element.name) == QLatin1String(name);
}

// Kinds that closeSiblingOf and innermostStructure stop at; phrases, blocks and empty elements are
// passed over by them.
bool isStructure(Kind kind) {
    return kind == Kind::list || kind == Kind::item || kind == Kind::table || kind == Kind::row ||
           kind == Kind::cell;
}

// The HTML whitespace set; any other character, non-ASCII spaces included, belongs to names and
// unquoted values.
bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Escapes only what could end the double-quoted value or start markup; '&' passes through, so
// entity references in a value stay as written.
QString attributeText(QStringView value) {
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'"')
            text += QLatin1String("&quot;");
        else if (c == u'<')
            text += QLatin1String("&lt;");
        else if (c == u'>')
            text += QLatin1String("&gt;");
        else
            text += c;
    }
    return text;
}

// href, src and alt are views into the source html, valid only while it lives.
struct Tag {
    QString name;
    // Only the attributes that can be kept: href, src, alt.
    std::optional<QStringView> href, src, alt;
};

class Sanitizer {
public:
    explicit Sanitizer(QStringView html) : m_html(html) { m_out.reserve(html.size()); }

    // Alternates text and markup. Text up to the next '<' is appended through m_textRuns, then
    // readMarkup moves m_pos past the markup. Every branch of readMarkup advances m_pos by at
    // least one character, so the loop ends.
    QString run() {
        while (m_pos < m_html.size()) {
            qsizetype markup = m_html.indexOf(u'<', m_pos);
            if (markup < 0)
                markup = m_html.size();
            m_textRuns.append(m_html.sliced(m_pos, markup - m_pos), m_out);
            m_pos = markup;
            if (m_pos < m_html.size())
                readMarkup();
        }
        // Writes end tags for every element still open, so each kept element is closed even when
        // the source never closed it.
        closeFrom(0);
        return m_out;
    }

private:
    // One entry per element written and not yet closed; element points into elements[].
    struct Open {
        const Element* element;
        // Items of a list, rows of a table, cells of a row.
        int items = 0;
        // The cells of a table's widest row: layout gives every row as many.
        int columns = 0;
    };

    // Callers test atEnd() before current().
    QChar current() const { return m_html[m_pos]; }
    bool atEnd() const { return m_pos >= m_html.size(); }

    // Moves past the marker, or to the end of the text when it never appears, so an unclosed
    // comment or script drops all that follows.
    void skipPast(QStringView marker, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive) {
        const qsizetype found = m_html.indexOf(marker, m_pos, sensitivity);
        m_pos = found < 0 ? m_html.size() : found + marker.size();
    }

    // The reader stands on a '<'.
    void readMarkup() {
        // rest starts after the '<'; its first characters pick comment, declaration or processing
        // instruction, end tag, or start tag.
        const QStringView rest = m_html.sliced(m_pos + 1);
        if (rest.startsWith(u"!--")) {
            // Steps over "<!--" before searching, so "<!-->" is not taken as its own end.
            m_pos += 4;
            return skipPast(u"-->");
        }
        if (rest.startsWith(u'!') || rest.startsWith(u'?'))
            return skipPast(u">");
        const bool isEnd = rest.startsWith(u'/');
        const qsizetype name = m_pos + (isEnd ? 2 : 1);
        // A '<' not followed by a letter is text, as in "a < b". It is written as &lt; through
        // m_textRuns so that it counts toward the text bounds. A "</" without a letter is dropped
        // up to the next '>'.
        if (name >= m_html.size() || !isAsciiLetter(m_html[name])) {
            if (isEnd)
                return skipPast(u">");
            m_textRuns.append(u"&lt;", m_out);
            ++m_pos;
            return;
        }
        m_pos = name;
        // Nothing comes back when the text ends inside the tag; m_pos is then at the end and the
        // partial tag is dropped.
        const std::optional<Tag> tag = readTag();
        if (!tag)
            return;
        if (isEnd)
            end(tag->name);
        else
            start(*tag);
    }

    // The reader stands on the tag's name; nothing when the tag does not end before the text.
    std::optional<Tag> readTag() {
        Tag tag;
        const qsizetype nameStart = m_pos;
        // The name runs to whitespace, '/' or '>'; any other character, '<' or '=' included,
        // belongs to it, so an odd name simply matches no element.
        while (!atEnd() && !isSpace(current()) && current() != u'/' && current() != u'>')
            ++m_pos;
        tag.name = m_html.sliced(nameStart, m_pos - nameStart).toString().toLower();
        for (;;) {
            // Slashes between attributes are skipped like whitespace, so "<br/>" and "<img src=x
            // />" read like their plain forms.
            while (!atEnd() && (isSpace(current()) || current() == u'/'))
                ++m_pos;
            if (atEnd())
                return std::nullopt;
            if (current() == u'>') {
                ++m_pos;
                return tag;
            }
            if (!readAttribute(tag))
                return std::nullopt;
        }
    }

    // False when the text ends inside a quoted value.
    bool readAttribute(Tag& tag) {
        // The first character always joins the name, so in "<a =x>" the text "=x" is read as a
        // name with no value.
        const qsizetype nameStart = m_pos;
        ++m_pos;
        while (!atEnd() && !isSpace(current()) && current() != u'=' && current() != u'>' &&
               current() != u'/')
            ++m_pos;
        const QStringView name = m_html.sliced(nameStart, m_pos - nameStart);
        while (!atEnd() && isSpace(current()))
            ++m_pos;
        QStringView value;
        if (!atEnd() && current() == u'=') {
            ++m_pos;
            while (!atEnd() && isSpace(current()))
                ++m_pos;
            if (!atEnd() && (current() == u'"' || current() == u'\'')) {
                // A quoted value runs to the same quote character, and a '>' inside it does not
                // end the tag. Without a closing quote the rest of the text is consumed and the
                // tag dropped.
                const qsizetype close = m_html.indexOf(current(), m_pos + 1);
                if (close < 0) {
                    m_pos = m_html.size();
                    return false;
                }
                value = m_html.sliced(m_pos + 1, close - m_pos - 1);
                m_pos = close + 1;
            } else {
                // An unquoted value ends only at whitespace or '>', so '/' belongs to it: in "<a
                // href=x/>" the href is "x/".
                const qsizetype valueStart = m_pos;
                while (!atEnd() && !isSpace(current()) && current() != u'>')
                    ++m_pos;
                value = m_html.sliced(valueStart, m_pos - valueStart);
            }
        }
        // Names match case-insensitively and the first of duplicates wins: "<a href=x HREF=y>"
        // keeps x. A kept name without '=' records an empty value, which is still written.
        for (auto [kept, field] : {std::pair{"href", &tag.href}, std::pair{"src", &tag.src},
                                   std::pair{"alt", &tag.alt}}) {
            if (name.compare(QLatin1String(kept), Qt::CaseInsensitive) == 0 && !*field)
                *field = value;
        }
        return true;
    }

    void start(const Tag& tag) {
        if (goesWithContent(tag.name)) {
            // Skips to the first "</name" in any case, then past the next '>'.
            skipPast(QString(QLatin1String("</") + tag.name), Qt::CaseInsensitive);
            return skipPast(u">");
        }
        const Element* element = known(tag.name);
        // fits runs first, so its implied closings happen even when the element is then refused as
        // a block.
        if (!element || !fits(*element, tag) || !blockCounted(*element))
            return;
        m_out += u'<';
        m_out += QLatin1String(element->name);
        // Only a keeps href, and only img keeps src and alt; every other parsed attribute is
        // discarded.
        if (is(*element, "a"))
            writeAttribute("href", tag.href);
        if (is(*element, "img")) {
            writeAttribute("src", tag.src);
            writeAttribute("alt", tag.alt);
        }
        m_out += u'>';
        // br, hr and img have no content, so they are not pushed and get no end tag.
        if (element->kind != Kind::empty)
            m_stack.push_back({element});
    }

    // Closes what the element ends implicitly, and tells whether it may open where it is.
    bool fits(const Element& element, const Tag& tag) {
        // An img needs a src that starts with data: after trimming. m_images counts only images
        // that pass that test, so after maximumImages of them every later img is refused.
        if (is(element, "img"))
            return tag.src && tag.src->trimmed().startsWith(u"data:", Qt::CaseInsensitive) &&
                   m_images++ < maximumImages;
        // Blocks, lists, tables and hr end an open p first, as in HTML. The search goes outward
        // only across phrase elements: "<p><b>x<div>" closes b and p before the div.
        if (element.kind == Kind::block || element.kind == Kind::list ||
            element.kind == Kind::table || is(element, "hr"))
            closeSibling([](const Element& open) { return is(open, "p"); },
                         [](const Element& open) { return open.kind != Kind::phrase; });
        // Only br and hr reach this point; they take no depth and no count.
        if (element.kind == Kind::empty)
            return true;
        closeSiblingOf(element.kind);
        // Depth is checked after the implied closings, so an li that replaces an open li is not
        // charged for the one it closed.
        if (m_stack.size() >= maximumDepth)
            return false;
        switch (element.kind) {
        case Kind::item:
            // li counts only directly in ul or ol, and dd or dt only in dl. An item whose
            // innermost structure is anything else, such as a cell, is refused.
            return is(element, "li")
                       ? countedIn(
                             [](const Element& open) { return is(open, "ul") || is(open, "ol"); })
                       : countedIn([](const Element& open) { return is(open, "dl"); });
        case Kind::row:
            return rowFits();
        case Kind::cell:
            return cellFits();
        case Kind::table:
            // A table inside any open table is refused; tables one after another are allowed and
            // share maximumCells.
            return !isOpen(Kind::table);
        default:
            return true;
        }
    }

    // An item, row or cell ends the one before it within the same list, table or row.
    void closeSiblingOf(Kind kind) {
        const auto inGroup = [kind](const Element& open) { return open.kind == kind; };
        // Boundaries keep the search inside the current container. A new li closes an open li but
        // not one in an outer list, a tr stops at its table and a td at its row.
        if (kind == Kind::item)
            closeSibling(inGroup, [](const Element& open) { return isStructure(open.kind); });
        else if (kind == Kind::row)
            closeSibling(inGroup, [](const Element& open) { return open.kind == Kind::table; });
        else if (kind == Kind::cell)
            closeSibling(inGroup, [](const Element& open) { return open.kind == Kind::row; });
    }

    // Closes the innermost open element of the group, unless a boundary comes first.
    template <typename InGroup, typename Boundary>
    void closeSibling(InGroup inGroup, Boundary boundary) {
        // Walks outward from the innermost entry; closeFrom(i) also closes anything opened inside
        // the sibling, such as phrases left open in it.
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            if (inGroup(*m_stack[i].element))
                return closeFrom(i);
            if (boundary(*m_stack[i].element))
                return;
        }
    }

    // Whether a paragraph, heading, quote, list or item still fits within maximumBlocks; counts it
    // when it does. Other elements are no blocks of their own.
    bool blockCounted(const Element& element) {
        if (element.kind != Kind::block && element.kind != Kind::list && element.kind != Kind::item)
            return true;
        // m_blocks grows on every try, so from the first refusal on every later block, list or
        // item is refused as well.
        return m_blocks++ < maximumBlocks;
    }

    // The innermost open list, item, table, row or cell.
    Open* innermostStructure() {
        // Phrases and blocks are passed over, so an li in "<ul><p>" still finds the ul.
        const auto found = std::find_if(m_stack.rbegin(), m_stack.rend(), [](const Open& open) {
            return isStructure(open.element->kind);
        });
        return found == m_stack.rend() ? nullptr : &*found;
    }

    // Whether the innermost structure open is a container of the item with room for one more;
    // counts the item when it is.
    template <typename Container> bool countedIn(Container container) {
        Open* open = innermostStructure();
        // items counts children ever opened in this container, not only those still open, so
        // closed items keep counting toward maximumItems.
        if (!open || !container(*open->element) || open->items >= maximumItems)
            return false;
        ++open->items;
        return true;
    }

    // Whether the notes' tables, with this one grown to that many rows and columns, stay within
    // maximumCells.
    bool cellsFit(int rows, int columns) const {
        // With 1500 cells in earlier tables, a table of 20 rows by 25 columns adds 500 and fits; a
        // 21st row would make 525 and is refused. A table with no cells yet counts one column per
        // row.
        return m_cellsOfEarlierTables + qint64(rows) * std::max(columns, 1) <= maximumCells;
    }

    bool rowFits() {
        Open* table = innermostStructure();
        // A tr first closes an open row and its cells (closeSiblingOf), so the innermost structure
        // is the table unless the tr stands in a list there.
        if (!table || table->element->kind != Kind::table || table->items >= maximumItems ||
            !cellsFit(table->items + 1, table->columns))
            return false;
        ++table->items;
        return true;
    }

    bool cellFits() {
        Open* row = innermostStructure();
        if (!row || row->element->kind != Kind::row || row->items >= maximumItems)
            return false;
        // This find always succeeds: a row is opened only after rowFits found its table innermost,
        // and closeFrom pops the row before the table.
        Open& table = *std::find_if(m_stack.rbegin(), m_stack.rend(), [](const Open& open) {
            return open.element->kind == Kind::table;
        });
        const int width = row->items + 1;
        // Widening the widest row charges every row for the new column: in a 10-row table, a 31st
        // cell checks 10 × 31. A cell within the current width costs nothing more.
        if (width > table.columns && !cellsFit(table.items, width))
            return false;
        row->items = width;
        table.columns = std::max(table.columns, width);
        return true;
    }

    bool isOpen(Kind kind) const {
        for (const Open& open : m_stack) {
            if (open.element->kind == kind)
                return true;
        }
        return false;
    }

    void end(const QString& name) {
        const Element* element = known(name);
        // Closes the innermost open element of that name and everything inside it, so "</ul>"
        // inside an li closes the li too. An end tag for an unknown or unopened element is
        // dropped.
        for (std::size_t i = m_stack.size(); element && i-- > 0;) {
            if (m_stack[i].element == element)
                return closeFrom(i);
        }
    }

    void closeFrom(std::size_t index) {
        while (m_stack.size() > index) {
            const Open& open = m_stack.back();
            // A table's cells are charged when it closes, as rows times widest row, so later
            // tables draw on what is left of the budget.
            if (open.element->kind == Kind::table)
                m_cellsOfEarlierTables += qint64(open.items) * std::max(open.columns, 1);
            m_out += QLatin1String("</");
            m_out += QLatin1String(m_stack.back().element->name);
            m_out += u'>';
            m_stack.pop_back();
        }
    }

    // An attribute the source had, even an empty one, is written; one it lacked is left out.
    void writeAttribute(const char* name, const std::optional<QStringView>& value) {
        if (!value)
            return;
        m_out += u' ';
        m_out += QLatin1String(name);
        m_out += QLatin1String("=\"");
        m_out += attributeText(*value);
        m_out += u'"';
    }

    // A view: the caller's text must outlive the Sanitizer, and the Tag views point into it.
    QStringView m_html;
    qsizetype m_pos = 0;
    QString m_out;
    std::vector<Open> m_stack;
    // Cells of the tables already closed; cellsFit adds the open table to these.
    qint64 m_cellsOfEarlierTables = 0;
    int m_images = 0;
    int m_blocks = 0;
    // One instance for the whole pass, so whatever it keeps carries across the markup between
    // texts.
    TextRunBound m_textRuns;
};

} // namespace

// A fresh Sanitizer per call, so calls share no state.
QString sanitized(QStringView html) {
    return Sanitizer(html).run();
}

} // namespace UpdateKit::ReleaseNotesSanitizer
