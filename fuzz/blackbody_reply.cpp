// Calibrator reply lines from anywhere, for every calibrator type: whatever
// a line says must be a finite value of the kind the protocol allows, and a
// number the OMEGA reader takes must be one it could have been written as.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/BlackBodyProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader hands over at most 255 characters; longer lines too must
    // stay inside their bytes.
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (int type = -1; type <= kBlackBodyTypeCount; ++type) {
        const TBlackBodyReply reply = RecognizeBlackBodyReply(type, line);
        if (reply.Kind == TBlackBodyReply::None) continue;
        if (!ValidBlackBodyType(type) || !std::isfinite(reply.Value)) std::abort();
    }
    if (const std::optional<double> value = ReadOmegaNumber(line)) {
        if (!std::isfinite(*value) || line.find_first_of("0123456789") == std::string::npos) std::abort();
        // What the set command would send back for it reads again.
        if (std::fabs(*value) < 1e9) {
            const std::string text = MakeOmegaValueText(*value, 1);
            const std::optional<double> again = ReadOmegaNumber(text);
            if (!again || std::fabs(*again - *value) > 0.05 + 1e-9 * std::fabs(*value)) std::abort();
        }
    }
    return 0;
}
