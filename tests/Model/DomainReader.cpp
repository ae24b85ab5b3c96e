/*
 * Runs Python's plistlib in a separate process to read a defaults domain file, giving tests a
 * second reader to check the written file against. The script prints every key as JSON, shows data
 * values as hex and decodes the nested binary zone list.
 */
#include "DomainReader.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
const char* const kScript = R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    domain = plistlib.load(f)
def plain(value):
    if isinstance(value, bytes):
        return {'data': value.hex()}
    return value
out = {key: plain(value) for key, value in domain.items()}
if isinstance(domain.get('quorvel.zones'), bytes):
    out['quorvel.zones'] = plistlib.loads(domain['quorvel.zones'], fmt=plistlib.FMT_BINARY)
print(json.dumps(out))
)";
} // namespace

// Failures are recorded as test expectations, not thrown. A missing or failing interpreter
// therefore yields an empty object and failed checks rather than a crash.
QJsonObject readDomainWithPython(const QString& path) {
    // The system's interpreter starts fastest; a version manager's shim may wrap "python3".
    QString interpreter =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (interpreter.isEmpty())
        interpreter = QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QLatin1String(kScript), path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
