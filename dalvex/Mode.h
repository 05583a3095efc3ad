#pragma once
// The library-wide choice between framed mode (the state at load) and raw
// mode; it applies to every connection, to sending and receiving alike.

namespace dalvex {

bool RawMode();
void SetRawMode(bool raw);

}  // namespace dalvex
