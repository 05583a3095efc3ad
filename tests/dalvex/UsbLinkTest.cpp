// USB links against a scripted backend: enumeration, the transport's reads
// and writes, and the worker on top of them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "dalvex/Connection.h"
#include "dalvex/Errors.h"
#include "dalvex/Framing.h"
#include "dalvex/Mode.h"
#include "dalvex/UsbBackend.h"
#include "dalvex/UsbTransport.h"
#include "tests/dalvex/DalvexTestSupport.h"

using namespace dalvex;
using namespace dalvex_test;

namespace {

// One scripted transfer: the bytes it brings and how it ends.
struct Step {
    Bytes bytes;
    UsbResult result = UsbResult::Ok;
};

struct FakeDevice {
    std::string name;
    int openResult = DVX_OK;
    std::deque<Step> reads;
    std::vector<std::size_t> readSizes;  // what each transfer offered
    std::vector<unsigned> readWaits;     // the time-out each transfer was given
    // A stop looked at by the transfers: those begun once it was requested
    // are counted, and the transfer numbered stopAtRead (from 1) requests it.
    StopSignal* stop = nullptr;
    std::size_t stopAtRead = 0;
    int readsAfterStop = 0;
    Bytes written;
    UsbResult writeResult = UsbResult::Ok;
    std::size_t writeTakes = SIZE_MAX;  // bytes a write moves at most
};

class FakeBackend : public UsbBackend {
public:
    FakeBackend() { SetUsbBackend(this); }
    ~FakeBackend() override { SetUsbBackend(nullptr); }

    FakeDevice& Add(const std::string& name)
    {
        std::lock_guard guard(lock);
        devices.push_back(std::make_unique<FakeDevice>());
        devices.back()->name = name;
        return *devices.back();
    }
    void Push(FakeDevice& device, Step step)
    {
        std::lock_guard guard(lock);
        device.reads.push_back(std::move(step));
        changed.notify_all();
    }

    bool ListCameras(std::vector<std::string>* names) override
    {
        std::lock_guard guard(lock);
        names->clear();
        if (listFails) return false;
        for (const auto& d : devices) names->push_back(d->name);
        return true;
    }
    int Open(const std::string& name, std::unique_ptr<UsbLink>* link) override;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::unique_ptr<FakeDevice>> devices;
    bool listFails = false;
};

class FakeLink : public UsbLink {
public:
    FakeLink(FakeBackend& backend, FakeDevice& device) : backend_(backend), device_(device) {}

    // Takes the next step, waiting for one as long as the time-out allows.
    UsbResult BulkRead(std::uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* count) override
    {
        std::unique_lock lock(backend_.lock);
        device_.readSizes.push_back(size);
        device_.readWaits.push_back(timeoutMs);
        if (device_.stop) {
            if (device_.stop->Requested()) ++device_.readsAfterStop;
            if (device_.readWaits.size() == device_.stopAtRead) device_.stop->Request();
        }
        *count = 0;
        if (!backend_.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return !device_.reads.empty(); }))
            return UsbResult::Timeout;
        Step step = std::move(device_.reads.front());
        device_.reads.pop_front();
        *count = std::min(size, step.bytes.size());
        if (*count != 0) std::memcpy(buffer, step.bytes.data(), *count);
        return step.result;
    }
    UsbResult BulkWrite(const std::uint8_t* data, std::size_t size, unsigned, std::size_t* count) override
    {
        std::lock_guard guard(backend_.lock);
        *count = device_.writeResult == UsbResult::Ok ? std::min(size, device_.writeTakes) : 0;
        device_.written.insert(device_.written.end(), data, data + *count);
        return device_.writeResult;
    }

private:
    FakeBackend& backend_;
    FakeDevice& device_;
};

int FakeBackend::Open(const std::string& name, std::unique_ptr<UsbLink>* link)
{
    std::lock_guard guard(lock);
    for (const auto& d : devices)
        if (d->name == name) {
            if (d->openResult != DVX_OK) return d->openResult;
            link->reset(new FakeLink(*this, *d));
            return DVX_OK;
        }
    return DVX_ERR_DEVICE_NOT_FOUND;
}

std::string Name(std::uint16_t product, int interfaceNumber = 0)
{
    const std::uint8_t ports[] = {2, 1};
    return CameraInterfaceName(0x1a2b, product, 1, ports, 2, 5, interfaceNumber);
}

// A connection as DVX_Connect sets it up.
struct Connection {
    explicit Connection(RecordingWindow& window)
    {
        context.type = DVX_TRANSPORT_USB;
        context.window = window.Handle();
        context.dataMessage = kDataMessage;
        context.statusMessage = kStatusMessage;
        context.receiveBuffer.reset(new std::uint8_t[kReceiveBufferSize]);
    }
    int Open(int index)
    {
        ConnectParams params{};
        params.type = DVX_TRANSPORT_USB;
        params.usbIndex = index;
        return OpenConnection(context, params);
    }
    ~Connection() { CloseConnection(context); }
    DeviceContext context;
};

using Statuses = std::vector<std::pair<int, int>>;

}  // namespace

TEST(DalvexUsb, InterfaceNames)
{
    const std::uint8_t ports[] = {1, 4, 2};
    EXPECT_EQ(CameraInterfaceName(0x1A2B, 0x3630, 3, ports, 3, 9, 0), "usb#vid_1a2b&pid_3630#3-1.4.2#if0");
    EXPECT_EQ(CameraInterfaceName(0x0001, 0x3731, 1, ports, 0, 7, 2), "usb#vid_0001&pid_3731#1-a7#if2");
    // The program reads the model from the four characters after "&pid_".
    const std::string name = CameraInterfaceName(0xFFFF, 0x3731, 255, ports, 1, 127, 255);
    ASSERT_NE(name.find("&pid_"), std::string::npos);
    EXPECT_EQ(name.substr(name.find("&pid_") + 5, 4), "3731");
    EXPECT_LT(name.size(), std::size_t(DVX_DEVICE_NAME_SIZE));
}

TEST(DalvexUsb, VendorIdFromTheEnvironment)
{
    const struct {
        const char* text;
        int id;
    } table[] = {{"1a2b", 0x1a2b}, {"0x1A2B", 0x1a2b}, {"ffff", 0xffff}, {"", -1},
                 {"10000", -1},    {"12g", -1},        {"-1", -1}};
    for (const auto& row : table) {
        ::setenv(kUsbVendorVariable, row.text, 1);
        EXPECT_EQ(CameraVendorId(), row.id) << row.text;
    }
    ::unsetenv(kUsbVendorVariable);
    EXPECT_EQ(CameraVendorId(), -1);
}

TEST(DalvexUsb, EnumerationOfNoneOneAndTwoCameras)
{
    FakeBackend backend;
    char name[DVX_DEVICE_NAME_SIZE];
    int count = -1;
    EXPECT_EQ(UsbGetNumDevices(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(UsbGetDeviceName(name, 0), DVX_ERR_DEVICE_NOT_FOUND);

    backend.Add(Name(0x3630));
    EXPECT_EQ(UsbGetNumDevices(&count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(UsbGetDeviceName(name, 0), 0);
    EXPECT_STREQ(name, "usb#vid_1a2b&pid_3630#1-2.1#if0");
    EXPECT_EQ(UsbGetDeviceName(name, 1), DVX_ERR_DEVICE_NOT_FOUND);

    backend.Add(Name(0x3731, 1));
    EXPECT_EQ(UsbGetNumDevices(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(UsbGetDeviceName(name, 1), 0);
    EXPECT_STREQ(name, "usb#vid_1a2b&pid_3731#1-2.1#if1");
    EXPECT_EQ(UsbGetDeviceName(name, 2), DVX_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(UsbGetDeviceName(name, -1), DVX_ERR_DEVICE_NOT_FOUND);

    // A name too long for the caller's 260 bytes is cut and terminated.
    backend.Add(std::string(400, 'n'));
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(UsbGetDeviceName(name, 2), 0);
    EXPECT_EQ(std::strlen(name), 259u);

    // A list that cannot be read: 950 and a count of 0.
    backend.listFails = true;
    EXPECT_EQ(UsbGetNumDevices(&count), DVX_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(UsbGetDeviceName(name, 0), DVX_ERR_DEVICE_NOT_FOUND);
}

TEST(DalvexUsb, NoUsbFileSystemMeansNoCameras)
{
    struct stat info;
    if (::stat("/dev/bus/usb", &info) == 0) GTEST_SKIP() << "this machine has USB";
    int count = -1;
    EXPECT_EQ(UsbGetNumDevices(&count), 0);
    EXPECT_EQ(count, 0);
    char name[DVX_DEVICE_NAME_SIZE];
    EXPECT_EQ(UsbGetDeviceName(name, 0), DVX_ERR_DEVICE_NOT_FOUND);
}

TEST(DalvexUsb, OpenFailures)
{
    FakeBackend backend;
    backend.Add(Name(0x3630)).openResult = DVX_ERR_DEVICE_OPEN;
    StopSignal stop;
    std::unique_ptr<Transport> transport;
    EXPECT_EQ(UsbOpen(stop, 0, &transport), DVX_ERR_DEVICE_OPEN);
    EXPECT_EQ(UsbOpen(stop, 1, &transport), DVX_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(UsbOpen(stop, -1, &transport), DVX_ERR_DEVICE_NOT_FOUND);
    EXPECT_EQ(transport, nullptr);
}

TEST(DalvexUsb, ReadsAreWholeTransfersAndKeepWhatDoesNotFit)
{
    FakeBackend backend;
    FakeDevice& device = backend.Add(Name(0x3630));
    StopSignal stop;
    ASSERT_TRUE(stop.Open());
    std::unique_ptr<Transport> transport;
    ASSERT_EQ(UsbOpen(stop, 0, &transport), 0);
    EXPECT_EQ(transport->ReadSize(), kUsbReadSize);
    EXPECT_FALSE(transport->ExactReads());

    // Less room than a transfer: the transfer still offers 64 KiB, and what
    // does not fit comes with the next reads.
    Bytes thirty(30);
    for (int k = 0; k < 30; ++k) thirty[std::size_t(k)] = std::uint8_t(k);
    backend.Push(device, {thirty});
    Bytes got;
    std::uint8_t buffer[kUsbReadSize];
    for (int k = 0; k < 3; ++k) {
        std::size_t count = 0;
        ASSERT_EQ(transport->Read(buffer, 12, &count), 0);
        got.insert(got.end(), buffer, buffer + count);
    }
    EXPECT_EQ(got, thirty);
    ASSERT_EQ(device.readSizes.size(), 1u);
    EXPECT_EQ(device.readSizes[0], kUsbReadSize);

    // Bytes of a transfer that timed out part-way are kept; a zero-length
    // packet brings nothing and is no error.
    backend.Push(device, {Bytes(20, 9), UsbResult::Timeout});
    backend.Push(device, {{}, UsbResult::Ok});
    std::size_t count = 0;
    EXPECT_EQ(transport->Read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(transport->Read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 0u);

    // Argument checks.
    EXPECT_EQ(transport->Read(nullptr, 10, &count), DVX_ERR_INVALID_BUFFER);
    EXPECT_EQ(transport->Read(buffer, 10, nullptr), DVX_ERR_INVALID_ARGUMENT);
}

// A read with nothing to come waits half a second in slices the stop can
// end between: a stop asked during a slice ends the read after that slice.
TEST(DalvexUsb, ReadTimesOutAfterHalfASecondButStopsAtOnce)
{
    FakeBackend backend;
    FakeDevice& device = backend.Add(Name(0x3630));
    StopSignal stop;
    ASSERT_TRUE(stop.Open());
    std::unique_ptr<Transport> transport;
    ASSERT_EQ(UsbOpen(stop, 0, &transport), 0);
    std::uint8_t buffer[kUsbReadSize];
    std::size_t count = 1;
    EXPECT_EQ(transport->Read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(device.readWaits, std::vector<unsigned>(kReadPollMs / kUsbReadSliceMs, kUsbReadSliceMs));

    device.readWaits.clear();
    device.stop = &stop;
    device.stopAtRead = 2;
    EXPECT_EQ(transport->Read(buffer, sizeof buffer, &count), kStopRequested);
    EXPECT_EQ(device.readWaits.size(), 2u);
    EXPECT_EQ(device.readsAfterStop, 0);
}

TEST(DalvexUsb, WriteResults)
{
    FakeBackend backend;
    FakeDevice& device = backend.Add(Name(0x3630));
    StopSignal stop;
    std::unique_ptr<Transport> transport;
    ASSERT_EQ(UsbOpen(stop, 0, &transport), 0);
    const Bytes data = Text("order");
    std::size_t count = 0;
    EXPECT_EQ(transport->Write(data.data(), data.size(), &count), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(device.written, data);

    // A framed send goes out whole even when the device takes little at a time.
    device.written.clear();
    device.writeTakes = 3;
    EXPECT_EQ(SendMessage(*transport, data.data(), data.size(), false), 0);
    EXPECT_EQ(device.written, Framed(data));

    const struct {
        UsbResult result;
        int code;
    } table[] = {{UsbResult::Timeout, DVX_ERR_TIMEOUT},
                 {UsbResult::Gone, DVX_ERR_CONNECTION_LOST},
                 {UsbResult::Failed, DVX_ERR_CONNECTION_LOST}};
    for (const auto& row : table) {
        device.writeResult = row.result;
        EXPECT_EQ(transport->Write(data.data(), data.size(), &count), row.code);
        EXPECT_EQ(count, 0u);
    }
}

TEST(DalvexUsb, WorkerDeliversPiecesThenReportsDeviceLoss)
{
    SetRawMode(false);
    FakeBackend backend;
    backend.Add(Name(0x3630));
    FakeDevice& device = backend.Add(Name(0x3731));
    RecordingWindow window;
    {
        Connection link(window);
        ASSERT_EQ(link.Open(1), 0);
        ASSERT_TRUE(window.WaitForStatus(0));

        // A message split over transfers, and one transfer holding the end
        // of one message and the whole of the next.
        const Bytes first = Framed(Bytes(70000, 5));
        const Bytes second = Framed(Text("next"));
        backend.Push(device, {Bytes(first.begin(), first.begin() + 3)});
        backend.Push(device, {Bytes(first.begin() + 3, first.begin() + 65536)});
        backend.Push(device, {Concat({Bytes(first.begin() + 65536, first.end()), second})});
        ASSERT_TRUE(window.WaitForData(2));
        EXPECT_EQ(window.Data()[0].data, Bytes(70000, 5));
        EXPECT_EQ(window.Data()[1].data, Text("next"));

        // Unplugged.
        backend.Push(device, {{}, UsbResult::Gone});
        ASSERT_TRUE(window.WaitForStatus(DVX_ERR_CONNECTION_LOST));
        EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}, {990, 0}}));
    }
    window.Close();
    EXPECT_EQ(window.LatePosts(), 0);
}

TEST(DalvexUsb, StopEndsAnIdleWorkerQuietly)
{
    FakeBackend backend;
    FakeDevice& device = backend.Add(Name(0x3630));
    RecordingWindow window;
    auto link = std::make_unique<Connection>(window);
    ASSERT_EQ(link->Open(0), 0);
    ASSERT_TRUE(window.WaitForStatus(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The stop ends the worker after the slice it is in: at most one
    // transfer begun as the stop came, none after it.
    {
        std::lock_guard guard(backend.lock);
        device.stop = &link->context.stop;
    }
    link.reset();
    EXPECT_LE(device.readsAfterStop, 1);
    window.Close();
    EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}}));
    EXPECT_EQ(window.LatePosts(), 0);
}
