#include "platform/gfx/MetafileReaders.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace {

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool IsEnhancedMetafile(const std::uint8_t* data, std::size_t size)
{
    return size >= 88 && Le32(data) == 1 && Le32(data + 40) == 0x464D4520 && Le32(data + 48) <= size;
}

// The placeable header's key, then (or at once) the plain header: type 1
// (memory) or 2 (disk), 9 words long, version 1 or 3. Its sizes count
// 16-bit words; the reader allocates by the largest record's, so both must
// lie within the bytes there are.
bool IsWindowsMetafile(const std::uint8_t* data, std::size_t size)
{
    const std::size_t start = size >= 4 && Le32(data) == 0x9AC6CDD7u ? 22 : 0;
    if (size < start + 18) return false;
    const std::uint8_t* h = data + start;
    const std::uint64_t words = Le32(h + 6), largest = Le32(h + 12);
    return (Le16(h) == 1 || Le16(h) == 2) && Le16(h + 2) == 9 && (Le16(h + 4) == 0x0100 || Le16(h + 4) == 0x0300) &&
           words * 2 <= size - start && largest <= words;
}

namespace {

std::string EnhancedToSvg(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> bytes(data, data + size);
    // Without a namespace prefix: the library closes some prefixed elements
    // without it, which no XML reader takes.
    char name[] = "";
    generatorOptions options{};
    options.nameSpace = name;
    // The plain records only: writers put the same drawing in both forms,
    // and the reader of the newer records is the weaker one.
    options.emfplus = false;
    options.svgDelimiter = true;
    char* out = nullptr;
    std::size_t length = 0;
    const int ok = emf2svg(bytes.data(), bytes.size(), &out, &length, &options);
    std::string svg = ok && out ? std::string(out, length) : std::string();
    std::free(out);
    return svg;
}

std::string WindowsToSvg(const std::uint8_t* data, std::size_t size)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    std::string svg;
    std::vector<unsigned char> bytes(data, data + size);
    wmfD_Rect bounds{};
    unsigned int width = 0, height = 0;
    wmf_svg_t* device = WMF_SVG_GetData(api);
    if (wmf_mem_open(api, bytes.data(), long(bytes.size())) == wmf_E_None && wmf_scan(api, 0, &bounds) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0) {
        device->out = wmf_stream_create(api, nullptr);
        device->Description = nullptr;
        device->bbox = bounds;
        device->width = width;
        device->height = height;
        const bool played = device->out && wmf_play(api, 0, &bounds) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        if (device->out) wmf_stream_destroy(api, device->out, &text, &length);
        if (played && text) svg.assign(text, length);
        // The memory stream's buffer came from the API's allocator.
        if (text) wmf_free(api, text);
    }
    wmf_api_destroy(api);
    return svg;
}

}  // namespace

std::string MetafileToSvg(const std::uint8_t* data, std::size_t size)
{
    return IsEnhancedMetafile(data, size) ? EnhancedToSvg(data, size) : WindowsToSvg(data, size);
}
