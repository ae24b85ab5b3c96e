#include "PlistValue.h"

#include "BinaryPlistEncoder.h"
#include "PlistBounds.h"
#include "PlistDate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNode = std::unique_ptr<void, PlistFree>;

// Memory the library allocates and hands over, to be released with free(): iterators, keys and
// copied bytes.
struct MemoryFree {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T> using LibraryMemory = std::unique_ptr<T, MemoryFree>;

std::optional<PlistValue> fromNode(plist_t node, int depth);

std::optional<PlistValue> arrayFrom(plist_t node, int depth) {
    PlistValue::Array items;
    items.reserve(plist_array_get_size(node));
    // The iterator steps from item to item; asking for the item at an index walks the list
    // from its start each time, which made long lists quadratic.
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    const LibraryMemory<void> ownedIterator(iterator);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator, &item);
        if (!item)
            return PlistValue::array(std::move(items));
        std::optional<PlistValue> value = fromNode(item, depth);
        if (!value)
            return std::nullopt;
        items.push_back(std::move(*value));
    }
}

std::optional<PlistValue> dictionaryFrom(plist_t node, int depth) {
    PlistValue::Dictionary entries;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const LibraryMemory<void> ownedIterator(iterator);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        const LibraryMemory<char> ownedKey(key);
        if (!item)
            return PlistValue::dictionary(std::move(entries));
        std::optional<PlistValue> value = fromNode(item, depth);
        if (!value)
            return std::nullopt;
        entries.insert_or_assign(QString::fromUtf8(key), std::move(*value));
    }
}

// Read with its length: the library's copying getter asserts on a NUL character inside.
std::optional<PlistValue> stringFrom(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    if (!text || memchr(text, '\0', length))
        return std::nullopt;
    return PlistValue::string(QString::fromUtf8(text, static_cast<qsizetype>(length)));
}

QByteArray dataFrom(plist_t node) {
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &bytes, &length);
    const LibraryMemory<char> owned(bytes);
    return QByteArray(bytes, static_cast<qsizetype>(length));
}

QDateTime dateFrom(plist_t node) {
    int32_t seconds = 0;
    int32_t usecs = 0;
    plist_get_date_val(node, &seconds, &usecs);
    // The library hands back whole seconds truncated toward zero and the fraction without its
    // sign, so before the reference date the fraction counts backwards; it also keeps dates as a
    // double, so round to the millisecond that QDateTime holds.
    const double fraction = seconds < 0 ? -double(usecs) : double(usecs);
    const double msecs = (double(seconds) * 1'000'000 + fraction) / 1000.0;
    return PlistDate::referenceDate().addMSecs(PlistDate::msecsInRange(std::llround(msecs)));
}

// `depth` counts the containers around the node; the bounds check keeps it small, this keeps
// the recursion bounded whatever the library handed back.
std::optional<PlistValue> fromNode(plist_t node, int depth) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return PlistValue::boolean(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return PlistValue::integer(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return PlistValue::real(value);
    }
    case PLIST_STRING:
        return stringFrom(node);
    case PLIST_ARRAY:
        return depth < PlistBounds::deepestNesting ? arrayFrom(node, depth + 1) : std::nullopt;
    case PLIST_DICT:
        return depth < PlistBounds::deepestNesting ? dictionaryFrom(node, depth + 1) : std::nullopt;
    case PLIST_DATE:
        return PlistValue::date(dateFrom(node));
    case PLIST_DATA:
        return PlistValue::data(dataFrom(node));
    default:
        return std::nullopt;
    }
}

struct SameValue {
    template <typename T> bool operator()(const T& left, const T& right) const {
        return left == right;
    }
    // NaN equals NaN here: a stored value must compare equal to itself when read back.
    bool operator()(double left, double right) const {
        return left == right || (std::isnan(left) && std::isnan(right));
    }
    template <typename T, typename U> bool operator()(const T&, const U&) const { return false; }
};

template <typename T> const T& emptyValue() {
    static const T empty{};
    return empty;
}

} // namespace

bool PlistValue::operator==(const PlistValue& other) const {
    return std::visit(SameValue{}, m_value, other.m_value);
}

QByteArray PlistValue::toData() const {
    const auto* value = std::get_if<QByteArray>(&m_value);
    return value ? *value : QByteArray();
}

QString PlistValue::toString() const {
    const auto* value = std::get_if<QString>(&m_value);
    return value ? *value : QString();
}

bool PlistValue::toBoolean() const {
    const auto* value = std::get_if<bool>(&m_value);
    return value && *value;
}

std::int64_t PlistValue::toInteger() const {
    const auto* value = std::get_if<std::int64_t>(&m_value);
    return value ? *value : 0;
}

double PlistValue::toReal() const {
    const auto* value = std::get_if<double>(&m_value);
    return value ? *value : 0.0;
}

QDateTime PlistValue::toDate() const {
    const auto* value = std::get_if<QDateTime>(&m_value);
    return value ? *value : QDateTime();
}

const PlistValue::Array& PlistValue::toArray() const {
    const auto* value = std::get_if<Array>(&m_value);
    return value ? *value : emptyValue<Array>();
}

const PlistValue::Dictionary& PlistValue::toDictionary() const {
    const auto* value = std::get_if<Dictionary>(&m_value);
    return value ? *value : emptyValue<Dictionary>();
}

QByteArray PlistValue::toBinary() const {
    return BinaryPlistEncoder::encode(*this);
}

std::optional<PlistValue> PlistValue::fromBytes(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max() ||
        !PlistBounds::acceptable(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    PlistNode node(root);
    return fromNode(root, 0);
}
