#pragma once
// Simulated USB cameras inside the process: a backend of the camera module
// library's USB interface whose bulk transfers carry the bytes to and from
// a simulated camera each, so the library and its callers run unchanged.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dalvex/UsbBackend.h"
#include "tools/camsim/CamCamera.h"

class VCamUsbBackend : public dalvex::UsbBackend {
public:
    // Installs itself as the library's backend until it goes.
    VCamUsbBackend();
    ~VCamUsbBackend() override;

    // Attaches a camera of the model under the USB product id; its name
    // holds "&pid_" and the id. Attach before a link is opened.
    void AddCamera(std::uint16_t productId, int model, double fps = 10.0);
    // Every camera's transfers fail as if unplugged from now on.
    void Unplug();
    // Orders the cameras received, in order.
    std::vector<std::uint32_t> Orders() const;
    bool WaitForOrder(std::uint32_t order, int ms = 30000) const;

    bool ListCameras(std::vector<std::string>* names) override;
    int Open(const std::string& name, std::unique_ptr<dalvex::UsbLink>* link) override;

private:
    class Link;
    struct Device {
        std::string name;
        std::unique_ptr<VCamCamera> camera;
        CamBytes inbox, outbox;
    };
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::uint32_t> orders_;
    bool unplugged_ = false;
};
