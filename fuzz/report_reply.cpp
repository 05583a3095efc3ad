// Feeds arbitrary output of the report program to the reply reader, cut in
// two at a point taken from the input: every event must be well formed and
// the pending line must stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "output/report/LibreOfficeReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t cut = data[0] % size;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    report::ReplyReader reader;
    auto events = reader.Feed(bytes, cut < n ? cut : n);
    const auto rest = reader.Feed(bytes + (cut < n ? cut : n), n - (cut < n ? cut : n));
    events.insert(events.end(), rest.begin(), rest.end());
    for (const report::ReplyEvent& e : events) {
        if (e.Percent < 0 || e.Percent > 100 || e.Ms < 0) std::abort();
        if (e.Label.size() > report::ReplyReader::MaxText || e.OfficeEnded.size() > report::ReplyReader::MaxText) std::abort();
        if (!e.OfficeEnded.empty() && e.Type != report::ReplyEvent::Kind::Failed) std::abort();
    }
    return 0;
}
