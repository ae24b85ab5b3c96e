/*
 * Holds the two checks the walk makes outside its template: enter() admits an object before it is
 * visited and counts it against the budget, and openContainer() admits a container before any of
 * its references are read.
 */
#include "Platform/posix/BinaryPlistWalk.h"

BinaryPlistWalk::BinaryPlistWalk(const BinaryPlistLayout& layout, Limits limits)
    : m_layout(layout), m_limits(limits), m_onPath(layout.objectCount(), false) {}

std::optional<BinaryPlistWalk::ObjectHeader> BinaryPlistWalk::enter(std::uint64_t object) {
    const std::optional<std::uint64_t> offset = m_layout.offsetOf(object);
    // An object already on the path of open containers would hold itself. The budget counts every
    // visit, so a shared object spends it at each one.
    if (!offset || m_onPath[object] || m_visited == m_limits.mostValues)
        return std::nullopt;
    ++m_visited;
    return m_layout.header(*offset);
}

std::optional<std::uint64_t> BinaryPlistWalk::openContainer(const ObjectHeader& header,
                                                            int depth) const {
    // A dictionary of count 3 holds six references, three keys then three values, so the room
    // checked is twice an array's.
    const std::uint64_t referencesPerElement = header.kind == BinaryPlistKind::dictionary ? 2 : 1;
    if (depth >= m_limits.deepestNesting ||
        !m_layout.fits(header.contents, header.count,
                       referencesPerElement * m_layout.referenceSize()))
        return std::nullopt;
    return header.count * referencesPerElement;
}
