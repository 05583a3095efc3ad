/*
 * Bulk transfers are served from memory: BulkWrite gathers bytes in a device's inbox, hands every
 * whole element to its camera and puts the immediate replies in the outbox, which BulkRead empties
 * along with whatever the camera has due by then. The camera runs only inside these calls; it has
 * no thread here. One mutex of the backend guards the devices, the order list and the unplugged
 * flag, and its condition variable wakes waiting readers and WaitForOrder.
 */
#include "tools/camsim/CamUsb.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/tags/TagElement.h"
#include "dalvex/dalvex.h"
#include "tools/camsim/CamSim.h"

// Holds plain references, so the backend and the device must outlive the link. Devices are held by
// pointer, so adding another one does not move this one.
class VCamUsbBackend::Link : public dalvex::UsbLink {
public:
    Link(VCamUsbBackend& backend, Device& device) : backend_(backend), device_(device) {}

    // Checks for unplugging and for data before it looks at the time, so a timeout of 0 still
    // delivers what is ready.
    dalvex::UsbResult BulkRead(std::uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* count) override
    {
        *count = 0;
        std::unique_lock lock(backend_.mutex_);
        const std::uint32_t start = CamNowMs();
        for (;;) {
            if (backend_.unplugged_) return dalvex::UsbResult::Gone;
            std::vector<VCamReply> due;
            device_.camera->Due(CamNowMs(), due);
            for (const VCamReply& r : due)
                device_.outbox.insert(device_.outbox.end(), r.Element.begin(), r.Element.end());
            // A short buffer takes the front and leaves the rest: of 100 bytes, a read of 64 gets
            // 64 and the next one 36.
            if (!device_.outbox.empty()) {
                *count = std::min(size, device_.outbox.size());
                std::memcpy(buffer, device_.outbox.data(), *count);
                device_.outbox.erase(device_.outbox.begin(), device_.outbox.begin() + std::ptrdiff_t(*count));
                return dalvex::UsbResult::Ok;
            }
            // Unsigned subtraction stays right when the millisecond counter wraps.
            const std::uint32_t elapsed = CamNowMs() - start;
            if (elapsed >= timeoutMs) return dalvex::UsbResult::Timeout;
            // A negative wait means the camera has nothing scheduled, so the remaining time is
            // used; with 40 ms to go and 25 left, it sleeps 25. At least 1 ms keeps the loop from
            // spinning.
            int wait = device_.camera->Wait(CamNowMs());
            const int left = int(timeoutMs - elapsed);
            wait = wait < 0 ? left : std::min(wait, left);
            backend_.changed_.wait_for(lock, std::chrono::milliseconds(std::max(wait, 1)));
        }
    }

    dalvex::UsbResult BulkWrite(const std::uint8_t* data, std::size_t size, unsigned, std::size_t* count) override
    {
        std::lock_guard lock(backend_.mutex_);
        *count = 0;
        if (backend_.unplugged_) return dalvex::UsbResult::Gone;
        device_.inbox.insert(device_.inbox.end(), data, data + size);
        *count = size;
        std::size_t used = 0;
        // Eight bytes must be there before the length can be read.
        while (device_.inbox.size() - used >= 8) {
            const std::uint8_t* e = device_.inbox.data() + used;
            const std::uint32_t length = TagGetLength(e);
            // A length below the header's own 8 bytes gives no next boundary, and 0 would loop
            // forever, so the buffered input is dropped.
            if (length < 8) {
                device_.inbox.clear();
                return dalvex::UsbResult::Failed;
            }
            // An incomplete element waits for the next write: 12 whole bytes and 8 of a 16-byte
            // element leave those 8.
            if (device_.inbox.size() - used < length) break;
            backend_.orders_.push_back(TagGetId(e));
            std::vector<VCamReply> replies;
            device_.camera->Order(e, length, CamNowMs(), replies);
            for (const VCamReply& r : replies)
                device_.outbox.insert(device_.outbox.end(), r.Element.begin(), r.Element.end());
            used += length;
        }
        device_.inbox.erase(device_.inbox.begin(), device_.inbox.begin() + std::ptrdiff_t(used));
        backend_.changed_.notify_all();
        return dalvex::UsbResult::Ok;
    }

private:
    VCamUsbBackend& backend_;
    Device& device_;
};

VCamUsbBackend::VCamUsbBackend() { dalvex::SetUsbBackend(this); }

VCamUsbBackend::~VCamUsbBackend() { dalvex::SetUsbBackend(nullptr); }

void VCamUsbBackend::AddCamera(std::uint16_t productId, int model, double fps)
{
    VCamProfile profile;
    if (!CamProfileFor(model, &profile)) return;
    std::lock_guard lock(mutex_);
    auto device = std::make_unique<Device>();
    // The port number counts up from 1, so cameras of one product id differ in their port path.
    const std::uint8_t ports[] = {std::uint8_t(devices_.size() + 1)};
    device->name = dalvex::CameraInterfaceName(0x1a2b, productId, 1, ports, 1, 2, 0);
    device->camera = std::make_unique<VCamCamera>(profile);
    device->camera->Fps = fps;
    devices_.push_back(std::move(device));
}

void VCamUsbBackend::Unplug()
{
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    // A blocked read then returns Gone at once instead of waiting out its timeout.
    changed_.notify_all();
}

std::vector<std::uint32_t> VCamUsbBackend::Orders() const
{
    std::lock_guard lock(mutex_);
    return orders_;
}

bool VCamUsbBackend::WaitForOrder(std::uint32_t order, int ms) const
{
    std::unique_lock lock(mutex_);
    // The list is never emptied, so an order received before the call counts too.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return std::find(orders_.begin(), orders_.end(), order) != orders_.end(); });
}

bool VCamUsbBackend::ListCameras(std::vector<std::string>* names)
{
    std::lock_guard lock(mutex_);
    names->clear();
    if (unplugged_) return true;
    for (const auto& d : devices_) names->push_back(d->name);
    return true;
}

int VCamUsbBackend::Open(const std::string& name, std::unique_ptr<dalvex::UsbLink>* link)
{
    std::lock_guard lock(mutex_);
    for (const auto& d : devices_)
        if (d->name == name && !unplugged_) {
            // Bytes left by an earlier link would put the new one out of step with the element
            // boundaries.
            d->inbox.clear();
            d->outbox.clear();
            d->camera->LinkClosed();
            link->reset(new Link(*this, *d));
            return DVX_OK;
        }
    return DVX_ERR_DEVICE_NOT_FOUND;
}
