/*
 * Carries a connection's bytes over USB bulk transfers, and lists, names and opens the camera
 * interfaces through whichever backend is installed. Opening turns an index into a name by listing
 * the cameras afresh, has the backend open a link for that name and wraps the link in a transport
 * with its own bounce buffer. Reads ask the device for kUsbReadSize bytes at a time; what a caller
 * had no room for is handed out before the device is asked again. Results are DVX_ codes, or
 * kStopRequested when the stop signal ends a read.
 */
#include "dalvex/UsbTransport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dalvex/Connection.h"
#include "dalvex/Errors.h"

namespace dalvex {

namespace {

// Null means that no backend has been set. The pointer is not owned here, so a backend must
// outlive its use.
std::atomic<UsbBackend*> installedBackend{nullptr};

// Owns the link and the bounce buffer but only refers to the stop signal, which must outlive it.
// The pending counters have no lock, so reads must come from one thread at a time.
class UsbTransport : public Transport {
public:
    UsbTransport(const StopSignal& stop, std::unique_ptr<UsbLink> link, std::unique_ptr<std::uint8_t[]> bounce)
        : stop_(stop), link_(std::move(link)), bounce_(std::move(bounce))
    {
    }

    std::size_t ReadSize() const override { return kUsbReadSize; }
    bool ExactReads() const override { return false; }

    int Read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override
    {
        if (buffer == nullptr) return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
        *count = 0;
        // A stop wins over bytes still pending: they are no longer handed out.
        if (stop_.Requested()) return kStopRequested;
        if (pending_ == 0) {
            // A transfer must offer room for every packet the device may
            // send, or the packet that does not fit is lost; less room than
            // a whole transfer goes through the bounce buffer.
            std::uint8_t* target = size >= kUsbReadSize ? buffer : bounce_.get();
            std::size_t moved = 0;
            if (int rc = Transfer(target, &moved)) return rc;
            if (target == buffer) {
                *count = moved;
                return DVX_OK;
            }
            pendingStart_ = 0;
            pending_ = moved;
        }
        // Pending bytes go out first, which keeps the stream in order: 10 pending bytes and room
        // for 4 give reads of 4, 4 and 2. After a time-out nothing is pending, and the caller gets
        // DVX_OK with a count of 0.
        const std::size_t n = std::min(size, pending_);
        std::memcpy(buffer, bounce_.get() + pendingStart_, n);
        pendingStart_ += n;
        pending_ -= n;
        *count = n;
        return DVX_OK;
    }

    int Write(const std::uint8_t* data, std::size_t size, std::size_t* count) override
    {
        if (data == nullptr) return DVX_ERR_INVALID_BUFFER;
        if (count == nullptr) return DVX_ERR_INVALID_ARGUMENT;
        *count = 0;
        switch (link_->BulkWrite(data, size, kUsbWriteTimeoutMs, count)) {
        case UsbResult::Ok: *count = std::min(*count, size); return DVX_OK;
        case UsbResult::Timeout: return DVX_ERR_TIMEOUT;
        case UsbResult::Gone:
        case UsbResult::Failed: break;
        }
        return DVX_ERR_CONNECTION_LOST;
    }

private:
    // One read of kUsbReadSize bytes that waits up to kReadPollMs for data,
    // in slices so that a stop ends it early.
    int Transfer(std::uint8_t* target, std::size_t* moved)
    {
        // Time is counted in whole slices, not measured, so a read that returns early still uses
        // up its 100 ms.
        for (unsigned waited = 0; waited < unsigned(kReadPollMs); waited += kUsbReadSliceMs) {
            if (stop_.Requested()) return kStopRequested;
            std::size_t n = 0;
            switch (link_->BulkRead(target, kUsbReadSize, kUsbReadSliceMs, &n)) {
            case UsbResult::Ok:
                // A zero-length packet ends a transfer without data: nothing
                // arrived, as after a time-out.
                *moved = std::min(n, kUsbReadSize);
                return DVX_OK;
            case UsbResult::Timeout:
                // A time-out can still have brought bytes; dropping them would tear a hole in the
                // stream.
                if (n > 0) {
                    *moved = std::min(n, kUsbReadSize);
                    return DVX_OK;
                }
                break;
            case UsbResult::Gone:
            case UsbResult::Failed: return DVX_ERR_CONNECTION_LOST;
            }
        }
        // A quiet device is no error: *moved keeps the 0 the caller gave it.
        return DVX_OK;
    }

    const StopSignal& stop_;
    std::unique_ptr<UsbLink> link_;
    // kUsbReadSize bytes; bytes of a transfer that the last read had no room
    // for wait here for the next one.
    std::unique_ptr<std::uint8_t[]> bounce_;
    std::size_t pendingStart_ = 0;
    std::size_t pending_ = 0;
};

std::unique_ptr<Transport> MakeUsbTransport(const StopSignal& stop, std::unique_ptr<UsbLink> link)
{
    // Neither allocation throws: want of memory gives a null pointer, which UsbOpen() turns into
    // DVX_ERR_NO_RESOURCES.
    std::unique_ptr<std::uint8_t[]> bounce(new (std::nothrow) std::uint8_t[kUsbReadSize]);
    if (!bounce) return nullptr;
    return std::unique_ptr<Transport>(new (std::nothrow) UsbTransport(stop, std::move(link), std::move(bounce)));
}

}  // namespace

UsbBackend& CurrentUsbBackend()
{
    UsbBackend* backend = installedBackend.load();
    return backend ? *backend : LibusbBackend();
}

void SetUsbBackend(UsbBackend* backend) { installedBackend.store(backend); }

// Gives -1 when the variable is unset, empty, followed by other characters or outside 0 to FFFF.
// Base 16 takes an optional 0x, so "1A2B" and "0x1A2B" both give 6699.
int CameraVendorId()
{
    const char* text = std::getenv(kUsbVendorVariable);
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 16);
    if (*end != '\0' || value < 0 || value > 0xFFFF) return -1;
    return int(value);
}

int UsbGetNumDevices(int* count)
{
    *count = 0;
    std::vector<std::string> names;
    try {
        if (!CurrentUsbBackend().ListCameras(&names)) return DVX_ERR_DEVICE_NOT_FOUND;
    } catch (const std::bad_alloc&) {
        return DVX_ERR_NO_RESOURCES;
    }
    *count = int(std::min<std::size_t>(names.size(), 0x7FFFFFFF));
    return DVX_OK;
}

int UsbGetDeviceName(char* buffer, int index)
{
    std::vector<std::string> names;
    try {
        if (!CurrentUsbBackend().ListCameras(&names)) return DVX_ERR_DEVICE_NOT_FOUND;
    } catch (const std::bad_alloc&) {
        return DVX_ERR_NO_RESOURCES;
    }
    if (index < 0 || std::size_t(index) >= names.size()) return DVX_ERR_DEVICE_NOT_FOUND;
    const std::string& name = names[std::size_t(index)];
    // A longer name is cut to 259 characters so that the closing zero still fits.
    const std::size_t n = std::min<std::size_t>(name.size(), DVX_DEVICE_NAME_SIZE - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return DVX_OK;
}

// The index counts in a list taken now, so it can mean another camera than in an earlier listing
// if devices have come or gone.
int UsbOpen(const StopSignal& stop, int index, std::unique_ptr<Transport>* transport)
{
    std::vector<std::string> names;
    try {
        if (!CurrentUsbBackend().ListCameras(&names)) return DVX_ERR_DEVICE_NOT_FOUND;
        if (index < 0 || std::size_t(index) >= names.size()) return DVX_ERR_DEVICE_NOT_FOUND;
        std::unique_ptr<UsbLink> link;
        if (int rc = CurrentUsbBackend().Open(names[std::size_t(index)], &link)) return rc;
        *transport = MakeUsbTransport(stop, std::move(link));
    } catch (const std::bad_alloc&) {
        return DVX_ERR_NO_RESOURCES;
    }
    return *transport ? DVX_OK : DVX_ERR_NO_RESOURCES;
}

}  // namespace dalvex
