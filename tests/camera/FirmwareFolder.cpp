// Every process of these tests has a program folder of its own holding the
// firmware files that match the camera simulator, so a link to it passes
// the firmware check as a camera with current firmware does.
#include <gtest/gtest.h>

#include <memory>

#include "core/text/Globals.h"
#include "tests/support/TempDir.h"
#include "tools/camsim/CamFirmware.h"

namespace {

class FirmwareFolder : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempDir>();
        ASSERT_TRUE(CamWriteFirmwareFolder(folder_->Path()));
        ProgramFolder = folder_->Path();
    }
    void TearDown() override { folder_.reset(); }

private:
    std::unique_ptr<TempDir> folder_;
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new FirmwareFolder);

}  // namespace
