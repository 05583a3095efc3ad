// Fontconfig keeps its caches for the life of the process; the leak checker
// reports them at exit. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// libcurl parses FTP replies with strtol in its receive buffer, which holds
// no terminating zero; strtol stops at the first non-digit, but the strict
// string checks of the test command look for the zero past the buffer.
extern "C" const char* __asan_default_suppressions() { return "interceptor_via_lib:libcurl.so\n"; }
