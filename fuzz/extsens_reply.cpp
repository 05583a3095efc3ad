// Bytes from the external sensors' module, as the reader takes them: cut into
// lines at CR within the line buffer, each line read as a reply. A line never
// exceeds the buffer, and every value read is either the no-value mark or
// one the reply's fields can express.
#include <cfloat>
#include <cstdint>
#include <cstdlib>

#include "camera/ExtSensReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TExtSensLine line;
    for (std::size_t i = 0; i < size; ++i) {
        if (!line.Add(data[i])) continue;
        if (line.Length() < 1 || line.Length() > TExtSensLine::Capacity || line.Data()[line.Length() - 1] != '\r')
            std::abort();
        float values[2];
        const bool reply = ParseExtSensReply(line.Data(), line.Length(), values);
        if (reply != (line.Data()[0] == '>')) std::abort();
        for (float v : values)
            if (v != FLT_MAX && !(v >= -9999.9f && v <= 9999.9f)) std::abort();
    }
    // The same bytes read as one line of any length stay inside their bytes.
    float values[2];
    ParseExtSensReply(reinterpret_cast<const char*>(data), int(size > 100000 ? 100000 : size), values);
    return 0;
}
