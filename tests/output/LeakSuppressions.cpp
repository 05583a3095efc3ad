// Fontconfig keeps its caches for the life of the process; the leak checker
// reports them at exit. Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// The print system's library, which Qt's print support loads here, leaves
// dynamic TLS slots that crash the leak checker's walk over the threads at
// exit; leaks of the printing code are checked by the other test programs.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
