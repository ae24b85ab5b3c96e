/*
 * Tests SizeText::distinct, which formats two byte counts so that sizes that differ read
 * differently. Both are shown in whole units of the larger size's unit, then with one decimal,
 * then in exact bytes, whichever first tells them apart. Equal sizes keep whole units.
 */
#include "UpdateKit/SizeText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;
constexpr std::int64_t GiB = 1024 * MiB;

TEST(SizeTextTest, DifferentSizesReadDifferently) {
    struct Case {
        const char* name;
        std::int64_t first;
        std::int64_t second;
        const char* firstText;
        const char* secondText;
    };
    // UnitOfTheLarger: 1.5 GiB rounds to "2 GiB" and 700 MiB (0.68 GiB) to "1 GiB".
    // RoundsToTheSameDecimal: GiB − MiB is about 0.999 GiB, which shows as 1.0 like 1 GiB, so both
    // fall back to bytes.
    const Case cases[] = {
        {"WholeUnitsDiffer", 600 * MiB, 512 * MiB, "600 MiB", "512 MiB"},
        {"OneDecimalDiffers", 512 * MiB + 200 * KiB, 512 * MiB, "512.2 MiB", "512.0 MiB"},
        {"OneByteOver", 512 * MiB + 1, 512 * MiB, "536870913 bytes", "536870912 bytes"},
        {"SmallerFirst", 512 * MiB, 512 * MiB + 1, "536870912 bytes", "536870913 bytes"},
        {"UnitOfTheLarger", GiB + 512 * MiB, 700 * MiB, "2 GiB", "1 GiB"},
        {"RoundsToTheSameDecimal", GiB, GiB - MiB, "1073741824 bytes", "1072693248 bytes"},
        {"UnderAKibibyte", 1000, 999, "1000 bytes", "999 bytes"},
        {"Equal", 512 * MiB, 512 * MiB, "512 MiB", "512 MiB"},
        {"Zero", 5 * KiB, 0, "5 KiB", "0 KiB"},
    };
    // The C locale fixes "." as the decimal point that the expected texts use.
    QLocale::setDefault(QLocale::c());
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto [first, second] = UpdateKit::SizeText::distinct(testCase.first, testCase.second);
        EXPECT_EQ(first.toStdString(), testCase.firstText);
        EXPECT_EQ(second.toStdString(), testCase.secondText);
    }
}

} // namespace
