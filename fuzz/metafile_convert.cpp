// The metafile readers (libemf2svg for EMF, libwmf for WMF) in this
// process, on the bytes the photo reader's header checks let through: fast,
// where fuzz_metafile only sees the readers' answers from their process.
//
// What the program guarantees does not rest on these libraries: the photo
// reader runs them in a process of their own, so a crash, a hang or runaway
// memory in a reader ends only that process, the photo already in the
// thermogram is kept and the user sees the load's error message.
// fuzz_metafile covers that path, and the drawing of the SVG there.
//
// Debian builds the libraries without instrumentation: only our calls guide
// the fuzzer (with the compares they make through libc), and the sanitizers
// see a library's faults through the allocator and libc's interceptors (a
// bad or double free, an overlong copy, a leak) or as a signal. A report
// whose frames are inside libemf2svg, libuemf, libwmf, libwmflite or
// libfreetype is the library's: it is reported upstream and suppressed
// here (a leak or interceptor suppression naming exactly its function),
// never mended in our tree; none is needed so far. A fault in our calls (a
// leak of what the API hands back, a wrong size) is ours and is fixed.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzOptions.h"
#include "platform/gfx/MetafileReaders.h"

namespace {

// Larger inputs only make each run slower: every record kind fits well
// within it.
constexpr std::size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The child's own limit is 10 s; a reader slower than that is a finding.
    fuzzoptions::Prepend(argc, argv, {"-timeout=10", "-rss_limit_mb=1024", "-max_len=65536"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput || !(IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size))) return 0;
    MetafileToSvg(data, size);
    return 0;
}
