// Fontconfig keeps its caches for the life of the process, and the print
// system's library (loaded by Qt's print support) and GLib their per-thread
// data; the leak checker reports them at exit. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libcups.so\nleak:libglib-2.0.so\nleak:__tls_get_addr\n";
}
// The leak checker's walk over the threads' dynamic TLS can crash on the slots
// of libraries loaded later (the print system's); without it, memory held
// only from thread-local storage would be reported, never hidden.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
