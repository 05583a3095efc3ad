// Every camera link opens the external sensors' port, COM1 by default. Here
// COM1 names no device, so no test writes to a real serial port; tests that
// want the sensors point their own port at a simulator.
#include <cstdlib>

namespace {

const int kNoDefaultPort = setenv("QUIRN_COM1", "/nonexistent/quirn-com1", 1);

}  // namespace
