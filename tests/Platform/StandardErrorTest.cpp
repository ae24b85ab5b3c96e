#include "Platform/StandardError.h"

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(appLog, "quorvel.testing")
Q_LOGGING_CATEGORY(qtLog, "qt.testing")

// The app's lines read as they always have, each concern can be turned off by the logging rules,
// and Qt's own lines keep Qt's form.
TEST(StandardError, TheAppsLinesAreTheirTextAloneAndFollowTheLoggingRules) {
    StandardError::writeLinesPlain();
    testing::internal::CaptureStderr();
    StandardError::tell(appLog, QStringLiteral("one"));
    qCWarning(appLog, "Update: two");
    qCWarning(qtLog, "three");
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.testing.warning=false"));
    StandardError::tell(appLog, QStringLiteral("hidden"));
    QLoggingCategory::setFilterRules({});
    StandardError::tell(appLog, QStringLiteral("four"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Quorvel: one\nUpdate: two\nqt.testing: three\nQuorvel: four\n");
}

} // namespace
