#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

// One value of a property list: data, string, boolean, integer, real, date, array or dictionary.
// Equality is value equality member by member, with no conversion between types (a boolean true
// is not the integer 1) and NaN equal to NaN, which is what the recovery copy check relies on.
class PlistValue {
public:
    using Array = std::vector<PlistValue>;
    using Dictionary = std::map<QString, PlistValue>;
    enum class Type { data, string, boolean, integer, real, date, array, dictionary };

    PlistValue() : m_value(Dictionary{}) {}
    static PlistValue data(QByteArray bytes) { return PlistValue(Storage(std::move(bytes))); }
    static PlistValue string(QString text) { return PlistValue(Storage(std::move(text))); }
    static PlistValue boolean(bool value) { return PlistValue(Storage(value)); }
    static PlistValue integer(std::int64_t value) { return PlistValue(Storage(value)); }
    static PlistValue real(double value) { return PlistValue(Storage(value)); }
    static PlistValue date(QDateTime value) { return PlistValue(Storage(std::move(value))); }
    static PlistValue array(Array items) { return PlistValue(Storage(std::move(items))); }
    static PlistValue dictionary(Dictionary entries) {
        return PlistValue(Storage(std::move(entries)));
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isData() const { return type() == Type::data; }
    bool isString() const { return type() == Type::string; }
    bool isBoolean() const { return type() == Type::boolean; }

    // Typed access; each asserts nothing and returns a neutral value for another type.
    QByteArray toData() const;
    QString toString() const;
    bool toBoolean() const;
    std::int64_t toInteger() const;
    double toReal() const;
    QDateTime toDate() const;
    const Array& toArray() const;
    const Dictionary& toDictionary() const;

    bool operator==(const PlistValue& other) const;

    // Binary property list bytes ("bplist00") of this value.
    QByteArray toBinary() const;
    // Decodes a binary or XML property list; no value when the bytes are not one.
    static std::optional<PlistValue> fromBytes(const QByteArray& bytes);

private:
    using Storage =
        std::variant<QByteArray, QString, bool, std::int64_t, double, QDateTime, Array, Dictionary>;
    explicit PlistValue(Storage value) : m_value(std::move(value)) {}
    Storage m_value;
};
