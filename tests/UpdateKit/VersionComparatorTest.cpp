/*
 * Checks VersionComparator::compare as a three-way comparison: a negative result means lower, zero
 * means equal, positive means higher. Every ordered pair is checked in both directions, so the
 * result must flip sign when the arguments are swapped.
 */
#include "UpdateKit/VersionComparator.h"

#include <gtest/gtest.h>

namespace {

// A pair where lower must compare below higher; the equal cases reuse the same shape.
struct Ordering {
    const char* lower;
    const char* higher;
};

TEST(VersionComparatorTest, OrdersVersionsAsPeopleReadThem) {
    // Components compare as numbers ("1.9" < "1.10"), an extra component ranks higher, and a
    // letter suffix marks a pre-release below the release, with "a" below "b" and numbers inside
    // it also compared numerically (b2 < b10). The 20-digit value is larger than an unsigned
    // 64-bit integer can hold, so digit runs cannot simply be parsed into integers.
    const Ordering cases[] = {
        {"1", "2"},         {"1.9", "1.10"},
        {"1.0", "1.0.1"},   {"2.0b1", "2.0"},
        {"2.0a1", "2.0b1"}, {"2.0b2", "2.0b10"},
        {"2.0b9", "2.0.1"}, {"1.0", "1.1a1"},
        {"9", "10"},        {"99999999999999999999", "100000000000000000000"},
        {"1.2", "1.10.0"},  {"", "0"},
        {"1.0-rc1", "1.0"}, {"17", "18"},
    };
    for (const Ordering& pair : cases) {
        SCOPED_TRACE(std::string(pair.lower) + " < " + pair.higher);
        const QString lower = QString::fromLatin1(pair.lower);
        const QString higher = QString::fromLatin1(pair.higher);
        EXPECT_LT(UpdateKit::VersionComparator::compare(lower, higher), 0);
        EXPECT_GT(UpdateKit::VersionComparator::compare(higher, lower), 0);
    }
}

// Digits of other scripts are letters: such a version reads as a pre-release text, never as a
// number above the plain ones.
TEST(VersionComparatorTest, OnlyPlainDigitsAreNumbers) {
    const Ordering cases[] = {
        {"\uff10.5", "1.0"}, // fullwidth 0
        {"\u0660.1", "1.0"}, // Arabic-Indic 0
        {"\uff10.5", "9.0"},    {"\uff11\uff10", "2"},
        {"1.\u0660", "1.0"},    {"\u0969", "0"}, // Devanagari 3
        {"2.0\uff11", "2.0.1"},
    };
    for (const Ordering& pair : cases) {
        // Decoded as UTF-8 so each escaped character becomes one QString character rather than
        // several Latin-1 ones.
        const QString lower = QString::fromUtf8(pair.lower);
        const QString higher = QString::fromUtf8(pair.higher);
        SCOPED_TRACE((lower + QStringLiteral(" < ") + higher).toStdString());
        EXPECT_LT(UpdateKit::VersionComparator::compare(lower, higher), 0);
        EXPECT_GT(UpdateKit::VersionComparator::compare(higher, lower), 0);
    }
}

TEST(VersionComparatorTest, EqualVersions) {
    // Leading zeros are ignored ("007" = "7", "1.01" = "1.1"), and "-" separates components just
    // as "." does.
    const Ordering cases[] = {{"1.0", "1.0"}, {"1.01", "1.1"}, {"2-0", "2.0"}, {"007", "7"}};
    for (const Ordering& pair : cases) {
        SCOPED_TRACE(std::string(pair.lower) + " = " + pair.higher);
        EXPECT_EQ(UpdateKit::VersionComparator::compare(QString::fromLatin1(pair.lower),
                                                        QString::fromLatin1(pair.higher)),
                  0);
    }
}

} // namespace
