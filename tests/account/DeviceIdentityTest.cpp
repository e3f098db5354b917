/*
 * Checks the device identity helpers on this machine and on fixed inputs. The device id must be 32
 * lower-case hex digits and the same on every call. Adapter and processor texts must have fixed
 * formats, the device name at most 15 characters, and the OS name must come from release text.
 */
#include "account/DeviceIdentity.h"

#include "platform/DeviceInfo.h"

#include <gtest/gtest.h>
#include <regex>

namespace tarn {
namespace {

TEST(DeviceIdentity, StableLowerCaseDigest) {
    const std::string first = MakeDeviceId();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(MakeDeviceId(), first);
}

// The first address begins with a zero byte and is passed over. An empty list gives all zeros.
TEST(DeviceIdentity, AdapterAddressSkipsAddressesStartingWithZero) {
    EXPECT_EQ(FormatAdapterAddress(
                  {{0x00, 0x50, 0x56, 0xC0, 0x00, 0x01}, {0x1C, 0x1B, 0x0D, 0xAA, 0xBB, 0xCC}}),
              "1C-1B-0D-AA-BB-CC");
    EXPECT_EQ(FormatAdapterAddress({}), "00-00-00-00-00-00");
}

TEST(DeviceIdentity, ProcessorTexts) {
#if defined(__i386__) || defined(__x86_64__)
    // Only x86 builds read the processor id, which must be four groups of eight upper-case hex
    // digits.
    EXPECT_TRUE(std::regex_match(GetCpuIdText(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}")));
    EXPECT_EQ(GetCpuIdText(), GetCpuIdText());
#endif
    EXPECT_EQ(EquipmentNumFromEcx(0xFFFFFFFE), "2");
    EXPECT_EQ(EquipmentNumFromEcx(0x7FFAFBFF), "2147154943");
    EXPECT_EQ(EquipmentNumFromEcx(0x80000000), "-2147483648");
    EXPECT_LE(GetDeviceName().size(), 15u);
}

TEST(DeviceIdentity, OsNameFromRelease) {
    EXPECT_EQ(OsNameFromRelease("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                                "(bookworm)\"\nVERSION=\"12\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME, the name and version are joined with single quotes removed. Empty text
    // gives "Linux".
    EXPECT_EQ(OsNameFromRelease("NAME=Fedora\nVERSION='40'\n"), "Fedora 40");
    EXPECT_EQ(OsNameFromRelease(""), "Linux");
}

} // namespace
} // namespace tarn
