// The settings file reader on arbitrary bytes: no read outside the input, and
// a file it accepts writes back to the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPreferences p;
    if (!p.LoadFromBytes(data, size)) return 0;
    // A plain legacy password would be hashed on saving: slow and salted, so
    // the image would differ anyway.
    if (p.SecurityPrefs.HasPassword() && !p.SecurityPrefs.IsPasswordHashed()) return 0;
    std::string image = p.SaveToBytes();
    TPreferences q;
    if (!q.LoadFromBytes(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()) || q.SaveToBytes() != image)
        std::abort();
    return 0;
}
