/*
 * Pins the exact bytes of the saved zone list and of a whole defaults file, so any change in the
 * encoders' output fails here. The list is encoded from a fixed set of zones. The defaults file is
 * written through a DefaultsFile inside a write batch, with app keys and values of every
 * property-list type, and stores the list bytes as one data value. The file is then read from disk
 * and compared as hex.
 */
#include "Model/SavedZone.h"
#include "Platform/DefaultsFile.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

// What the app writes to the disk, byte for byte: files written by one version are read by the
// next and by other tools, so the bytes change only on purpose.
namespace {

// Ids are parsed from fixed text, not generated, because they end up inside the expected bytes.
QUuid uuid(const char* text) {
    return QUuid::fromString(QLatin1String(text));
}

// Pinned and not, no nickname, an empty one, one longer than a marker's count holds and one
// outside ASCII.
SavedZoneList representativeList() {
    // A nil label and an empty one must stay distinct: the first leaves out customLabel and the
    // second writes an empty string.
    return {
        SavedZone{uuid("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"), "Asia/Tokyo", std::nullopt, true},
        SavedZone{uuid("0a1b2c3d-4e5f-4061-8273-a4b5c6d7e8f9"), "Europe/Zurich",
                  QStringLiteral("Zürich ☀"), false},
        SavedZone{uuid("fedcba98-7654-4321-8fed-cba987654321"), "America/Sao_Paulo",
                  QStringLiteral("The office in São Paulo, by the park"), true},
        SavedZone{uuid("11111111-2222-4333-8444-555555555555"), "UTC", QString(), false},
    };
}

// Turns hex text into raw bytes so the expected output can be written as hex.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// Expected output of encoding representativeList.
const QByteArray kListBytes = hex(
    "62706c6973743030a4070a0e125269645a6964656e7469666965725b637573746f6d4c6162656c58697350696e6e"
    "65640809d30102040809065f102436463143324133422d344435452d344636302d384137422d3943304431453246"
    "334134425a417369612f546f6b796fd4010203040b0c0d055f102430413142324333442d344535462d343036312d"
    "383237332d4134423543364437453846395d4575726f70652f5a757269636868005a00fc00720069006300680020"
    "2600d4010203040f1011065f102446454443424139382d373635342d343332312d384645442d4342413938373635"
    "343332315f1011416d65726963612f53616f5f5061756c6f6f10240054006800650020006f006600660069006300"
    "6500200069006e0020005300e3006f0020005000610075006c006f002c0020006200790020007400680065002000"
    "7000610072006bd401020304131415055f102431313131313131312d323232322d343333332d383434342d353535"
    "35353535353535353553555443500008000d0010001b002700300031003200390060006b0074009b00a900ba00c3"
    "00ea00fe014901520179017d000000000000020100000000000000160000000000000000000000000000017e");

// Expected file written by the second test, holding kListBytes as the zones value among the other
// keys.
const QByteArray kDefaultsBytes = hex(
    "62706c6973743030dd01030507090e1210141517191b020406080a0f130b0c16181a1c5f100f554b4c6173744368"
    "65636b54696d653341c8695a60a000005f1010554b536b697070656456657273696f6e53322e3155636f756e7413"
    "fffffffffffffff9556c617267651200011170546c697374a30b0c0d5b6c6162656c54696d6532340940566e6573"
    "746564d110115e71756f7276656c2e666f726d617410015f101771756f7276656c2e637573746f6d536570617261"
    "746f7263002000b700205e71756f7276656c2e7365656465645f101171756f7276656c2e736570617261746f7256"
    "637573746f6d5f102271756f7276656c2e73686f77734c6f63616c4d656e75426172496e64696361746f72085d71"
    "756f7276656c2e7a6f6e65734f1101ca62706c6973743030a4070a0e125269645a6964656e7469666965725b6375"
    "73746f6d4c6162656c58697350696e6e65640809d30102040809065f102436463143324133422d344435452d3446"
    "36302d384137422d3943304431453246334134425a417369612f546f6b796fd4010203040b0c0d055f1024304131"
    "42324333442d344535462d343036312d383237332d4134423543364437453846395d4575726f70652f5a75726963"
    "6868005a00fc007200690063006800202600d4010203040f1011065f102446454443424139382d373635342d3433"
    "32312d384645442d4342413938373635343332315f1011416d65726963612f53616f5f5061756c6f6f1024005400"
    "6800650020006f0066006600690063006500200069006e0020005300e3006f0020005000610075006c006f002c00"
    "200062007900200074006800650020007000610072006bd401020304131415055f102431313131313131312d3232"
    "32322d343333332d383434342d35353535353535353535353553555443500008000d0010001b0027003000310032"
    "00390060006b0074009b00a900ba00c300ea00fe014901520179017d000000000000020100000000000000160000"
    "000000000000000000000000017e55726174696f223e800000000800230035003e00510055005b0064006a006f00"
    "740078008400850086008d0090009f00a100bb00c200d100e500ec01110112012002ee02f4000000000000020100"
    "0000000000001d000000000000000000000000000002f9");

TEST(StoredBytes, TheSavedListIsWrittenAsTheseBytes) {
    // Both sides are compared as hex strings so a failure prints bytes that can be compared by
    // eye.
    EXPECT_EQ(SavedZoneCoding::encode(representativeList()).toHex().toStdString(),
              kListBytes.toHex().toStdString());
}

TEST(StoredBytes, TheDefaultsFileIsWrittenAsTheseBytes) {
    const TemporaryFolder folder;
    const QString path = QString::fromStdString(folder.file("dev.tessom.quorvel.plist"));
    {
        // The file is read only after this scope closes, once the batch and the DefaultsFile have
        // been destroyed.
        DefaultsFile defaults(path);
        const DefaultsFile::WriteBatch batch(defaults);
        defaults.set("quorvel.zones", PlistValue::data(kListBytes));
        defaults.set("quorvel.seeded", PlistValue::boolean(true));
        defaults.set("quorvel.format", PlistValue::string("labelTime24"));
        defaults.set("quorvel.separator", PlistValue::string("custom"));
        defaults.set("quorvel.customSeparator", PlistValue::string(" · "));
        defaults.set("quorvel.showsLocalMenuBarIndicator", PlistValue::boolean(false));
        // The time carries a quarter second, so the stored value must keep its fraction.
        defaults.set("UKLastCheckTime", PlistValue::date(QDateTime(QDate(2026, 12, 16),
                                                                   QTime(12, 0, 1, 250), Qt::UTC)));
        defaults.set("UKSkippedVersion", PlistValue::string("2.1"));
        // -7 and 70,000 exercise a negative integer and one too large for two bytes, and ratio
        // adds a real.
        defaults.set("count", PlistValue::integer(-7));
        defaults.set("large", PlistValue::integer(70'000));
        defaults.set("ratio", PlistValue::real(0.25));
        // An array of mixed types ending in empty data, and a nested dictionary reusing an app key
        // name, cover the container types.
        defaults.set("list", PlistValue::array({PlistValue::string("labelTime24"),
                                                PlistValue::boolean(true), PlistValue::data({})}));
        defaults.set("nested",
                     PlistValue::dictionary({{"quorvel.format", PlistValue::integer(1)}}));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex().toStdString(), kDefaultsBytes.toHex().toStdString());
}

} // namespace
