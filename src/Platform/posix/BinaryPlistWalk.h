#pragma once

#include "Platform/posix/BinaryPlistKind.h"
#include "Platform/posix/BinaryPlistLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

// Walks the objects of a binary property list depth first from the top one, following every
// reference, so an object that several containers share is visited once for each of them. The
// walk holds the rules every reader of the format needs, whatever it makes of the values, and
// refuses the whole input when one is broken:
// - every reference names an object whose marker lies among the objects;
// - no container holds itself, directly or further down;
// - containers nest at most `deepestNesting` levels deep, the top one being the first level;
// - a container's references all lie among the objects;
// - at most `mostValues` objects are visited, a shared one at every visit, so that a few bytes
//   cannot describe an enormous value.
// What each kind of object means, and any rule beyond these, is the visitor's. It gives
//   using Value = …;
//   std::optional<Value> leaf(std::uint64_t object, const BinaryPlistLayout::ObjectHeader&);
//       for an object that is no container, given with its number;
//   template <typename Elements>
//   std::optional<Value> container(const BinaryPlistLayout::ObjectHeader&, Elements&);
//       for a container (BinaryPlistKind::isContainer); Elements::visit(i) walks the object of
//       the container's i-th reference, of Elements::size() (a dictionary's keys come first, then
//       its values).
// No value for the top object refuses the whole input; what an element without a value means is
// for the visitor to decide (most refuse their container with it). The walk recurses once per level
// of nesting, so its stack is bounded by `deepestNesting`. It holds a reference to the layout.
// Plain C++, so the statically linked helpers can use it.
class BinaryPlistWalk {
public:
    using ObjectHeader = BinaryPlistLayout::ObjectHeader;

    struct Limits {
        int deepestNesting;
        std::uint64_t mostValues;
    };

    // The references of the container being visited.
    template <typename Visitor> class Elements {
    public:
        std::uint64_t size() const { return m_count; }
        std::optional<typename Visitor::Value> visit(std::uint64_t index) {
            if (index >= m_count)
                return std::nullopt;
            return m_walk.visit(m_visitor, m_walk.referenceAt(m_first, index), m_depth);
        }

    private:
        friend class BinaryPlistWalk;
        Elements(BinaryPlistWalk& walk, Visitor& visitor, std::uint64_t first, std::uint64_t count,
                 int depth)
            : m_walk(walk), m_visitor(visitor), m_first(first), m_count(count), m_depth(depth) {}

        BinaryPlistWalk& m_walk;
        Visitor& m_visitor;
        std::uint64_t m_first;
        std::uint64_t m_count;
        int m_depth;
    };

    BinaryPlistWalk(const BinaryPlistLayout& layout, Limits limits);

    // What `visitor` makes of the top object, when the input keeps every rule.
    template <typename Visitor> std::optional<typename Visitor::Value> walk(Visitor& visitor) {
        return visit(visitor, m_layout.topObject(), 0);
    }

private:
    // `depth` counts the containers around `object`.
    template <typename Visitor>
    std::optional<typename Visitor::Value> visit(Visitor& visitor, std::uint64_t object,
                                                 int depth) {
        const std::optional<ObjectHeader> header = enter(object);
        if (!header)
            return std::nullopt;
        if (!BinaryPlistKind::isContainer(header->kind))
            return visitor.leaf(object, *header);
        const std::optional<std::uint64_t> references = openContainer(*header, depth);
        if (!references)
            return std::nullopt;
        m_onPath[object] = true;
        Elements<Visitor> elements(*this, visitor, header->contents, *references, depth + 1);
        std::optional<typename Visitor::Value> value = visitor.container(*header, elements);
        m_onPath[object] = false;
        return value;
    }

    // The marker of `object`, when it exists, is not a container around itself and the budget
    // of values allows one more.
    std::optional<ObjectHeader> enter(std::uint64_t object);
    // How many references the container holds, when it may open at `depth` and they all lie
    // among the objects.
    std::optional<std::uint64_t> openContainer(const ObjectHeader& header, int depth) const;
    std::uint64_t referenceAt(std::uint64_t first, std::uint64_t index) const {
        // In bounds: openContainer() checked every reference of the container.
        return *m_layout.referenceAt(first + index * m_layout.referenceSize());
    }
    const BinaryPlistLayout& m_layout;
    Limits m_limits;
    std::uint64_t m_visited = 0;
    std::vector<bool> m_onPath;
};
