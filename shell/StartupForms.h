#pragma once
// The windows created at start-up, in their fixed creation order (each into
// its global pointer). Windows join this list at their place as they are built.
void CreateStartupForms();
