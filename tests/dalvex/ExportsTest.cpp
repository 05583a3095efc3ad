// The exported interface as a caller sees it, through libdalvex.so.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dalvex/dalvex.h"

namespace {

// Connect refuses a window without a post function, so the tests need a real one. It reports the
// post as accepted and does nothing with it.
int IgnorePost(void*, uint32_t, uintptr_t, intptr_t) { return 1; }

// The '#' fill makes a missing terminator visible, as the result would then run on into '#'
// characters. strnlen keeps the read inside the buffer even so, and size must not exceed its 200
// bytes.
std::string ErrorDesc(int code, unsigned size)
{
    char buffer[200];
    std::memset(buffer, '#', sizeof buffer);
    DVX_GetErrorDesc(code, buffer, size);
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

}  // namespace

TEST(DalvexExports, VersionIs1_6_1_0AndSkipsNullPointers)
{
    // No version part is negative, so a -1 that survives the call shows a value that was not
    // written.
    int major = -1, minor = -1, release = -1, build = -1;
    EXPECT_EQ(DVX_GetVersion(&major, &minor, &release, &build), 0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 6);
    EXPECT_EQ(release, 1);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(DVX_GetVersion(nullptr, nullptr, nullptr, nullptr), 0);
    // Reset because the first call already stored 6 here, which would hide a call that writes
    // nothing.
    minor = -1;
    EXPECT_EQ(DVX_GetVersion(nullptr, &minor, nullptr, nullptr), 0);
    EXPECT_EQ(minor, 6);
}

TEST(DalvexExports, ErrorTexts)
{
    // Code 111 lies right after the known 110, so the text is found by exact code and not by
    // range.
    const struct {
        int code;
        const char* text;
    } table[] = {
        {0, "OK"},
        {110, "Invalid argument"},
        {120, "Invalid device handle"},
        {150, "Device open error"},
        {210, "Out of system resources"},
        {310, "Invalid buffer"},
        {850, "Communication timeout"},
        {860, "Checksum error"},
        {910, "Network error"},
        {920, "Network unreachable"},
        {950, "Device not found"},
        {990, "Connection lost"},
        {2000, "Internal error"},
        // Codes that stay inside the library, and anything else.
        {3000, "Unknown error"},
        {4000, "Unknown error"},
        {-1, "Unknown error"},
        {111, "Unknown error"},
    };
    // A size of 120 is longer than each text in the table, so nothing is cut here.
    for (const auto& row : table) EXPECT_EQ(ErrorDesc(row.code, 120), row.text) << row.code;
}

TEST(DalvexExports, ErrorTextIsCutToTheCallersSize)
{
    // The size includes the terminator, so 6 leaves room for the five characters "Devic".
    EXPECT_EQ(ErrorDesc(950, 6), "Devic");
    EXPECT_EQ(ErrorDesc(950, 1), "");
    EXPECT_EQ(ErrorDesc(950, 16), "Device not foun");
    // The text has 16 characters and needs 17 bytes. One byte less, as in the line above, costs
    // the last letter.
    EXPECT_EQ(ErrorDesc(950, 17), "Device not found");
    EXPECT_EQ(ErrorDesc(0, 2), "O");

    // Size 0 and a null buffer write nothing.
    char buffer[4] = {'x', 'y', 'z', 'w'};
    DVX_GetErrorDesc(950, buffer, 0);
    // The buffer holds no terminator, so it is compared as raw bytes.
    EXPECT_EQ(std::memcmp(buffer, "xyzw", 4), 0);
    DVX_GetErrorDesc(950, nullptr, 10);

    // Nothing is written past the size given.
    char exact[7];
    std::memset(exact, '#', sizeof exact);
    DVX_GetErrorDesc(110, exact, 6);
    EXPECT_STREQ(exact, "Inval");
    // Size 6 fills indexes 0 to 5, five letters and the terminator, so index 6 must still hold the
    // fill.
    EXPECT_EQ(exact[6], '#');
}

TEST(DalvexExports, SetModeAnswersOneOnlyForRaw)
{
    EXPECT_EQ(DVX_SetMode(1), 1);
    EXPECT_EQ(DVX_SetMode(2), 0);
    EXPECT_EQ(DVX_SetMode(0), 0);
    EXPECT_EQ(DVX_SetMode(-1), 0);
    EXPECT_EQ(DVX_SetMode(1), 1);
    // The mode is set without a handle and so belongs to no single connection. Ending on 0 means
    // that raw is not the last mode this process asked for.
    EXPECT_EQ(DVX_SetMode(0), 0);
}

TEST(DalvexExports, FreeTakesNull) { EXPECT_EQ(DVX_Free(nullptr), 0); }

TEST(DalvexExports, DeviceListArgumentChecks)
{
    EXPECT_EQ(DVX_GetNumDevices(nullptr), 110);
    EXPECT_EQ(DVX_GetDeviceName(nullptr, 0), 110);
    int count = -1;
    EXPECT_EQ(DVX_GetNumDevices(&count), 0);
    // The number of devices depends on the machine, so only its sign can be checked.
    EXPECT_GE(count, 0);
    char name[DVX_DEVICE_NAME_SIZE];
    // Valid indexes run from 0 to count - 1, which makes count itself the first one refused, even
    // when no device is present.
    EXPECT_EQ(DVX_GetDeviceName(name, count), 950);
    EXPECT_EQ(DVX_GetDeviceName(name, -1), 950);
}

TEST(DalvexExports, ConnectArgumentChecks)
{
    ConnectParams usb{};
    usb.type = DVX_TRANSPORT_USB;
    const DvxWindow window{IgnorePost, nullptr};
    const DvxWindow noPost{nullptr, nullptr};
    // A non-null value that is never followed, used only to see whether the handle variable was
    // written.
    DeviceContext* const marker = reinterpret_cast<DeviceContext*>(0x1234);

    // Null or zero arguments: 110 and the handle variable untouched.
    const struct {
        // False passes null in place of the handle's address. Each row spoils one argument and
        // keeps the others usable, so the refusal can be traced to that argument.
        bool handle;
        const ConnectParams* params;
        const DvxWindow* window;
        uint32_t data, status;
    } nulls[] = {
        {false, &usb, &window, 0x404, 0x405}, {true, nullptr, &window, 0x404, 0x405},
        {true, &usb, nullptr, 0x404, 0x405},  {true, &usb, &noPost, 0x404, 0x405},
        {true, &usb, &window, 0, 0x405},      {true, &usb, &window, 0x404, 0},
    };
    for (const auto& row : nulls) {
        DeviceContext* handle = marker;
        EXPECT_EQ(DVX_Connect(row.handle ? &handle : nullptr, row.params, row.window, row.data, row.status), 110);
        EXPECT_EQ(handle, marker);
    }

    // A transport type outside 0..2: 110 and a null handle.
    for (int type : {3, -1, 100}) {
        ConnectParams params{};
        params.type = type;
        DeviceContext* handle = marker;
        EXPECT_EQ(DVX_Connect(&handle, &params, &window, 0x404, 0x405), 110) << type;
        // Unlike the null checks above, this refusal comes after the handle variable has been
        // cleared.
        EXPECT_EQ(handle, nullptr);
    }
}

TEST(DalvexExports, FailedConnectLeavesNoHandle)
{
    ConnectParams params{};
    params.type = DVX_TRANSPORT_USB;
    // The arguments pass the checks, and the index is far beyond any real device list, so the call
    // fails at the device search with 950 and not with 110.
    params.usbIndex = 1000000;
    const DvxWindow window{IgnorePost, nullptr};
    DeviceContext* handle = reinterpret_cast<DeviceContext*>(0x1234);
    EXPECT_EQ(DVX_Connect(&handle, &params, &window, 0x404, 0x405), 950);
    EXPECT_EQ(handle, nullptr);
}

TEST(DalvexExports, HandleChecks)
{
    DeviceContext* handle = nullptr;
    EXPECT_EQ(DVX_Disconnect(nullptr), 110);
    // A null address is a bad argument (110), while a good address that holds a null handle is a
    // bad handle (120).
    EXPECT_EQ(DVX_Disconnect(&handle), 120);

    const char data[4] = {1, 2, 3, 4};
    EXPECT_EQ(DVX_SendData(nullptr, data, 4), 120);
    EXPECT_EQ(DVX_SendRawData(nullptr, data, 4), 120);
    // The data is null as well, and the answer is still 120, so the handle is checked before the
    // data.
    EXPECT_EQ(DVX_SendData(nullptr, nullptr, 4), 120);

    // A pointer the library never handed out is refused, not followed.
    alignas(16) unsigned char bogus[256] = {};
    auto* forged = reinterpret_cast<DeviceContext*>(bogus);
    EXPECT_EQ(DVX_SendData(forged, data, 4), 120);
    EXPECT_EQ(DVX_SendRawData(forged, data, 4), 120);
    handle = forged;
    EXPECT_EQ(DVX_Disconnect(&handle), 120);
    // A refused disconnect leaves the caller's variable alone.
    EXPECT_EQ(handle, forged);
}

// Defined in C, so it needs C linkage here for the linker to find it by its plain name.
extern "C" int DalvexConnectParamsSizeInC(void);

TEST(DalvexExports, ConnectParamsIs24BytesInCAndCpp)
{
    // C and C++ callers hand the same struct to the library, so both compilers must agree on its
    // size.
    EXPECT_EQ(sizeof(ConnectParams), 24u);
    EXPECT_EQ(DalvexConnectParamsSizeInC(), 24);
}
