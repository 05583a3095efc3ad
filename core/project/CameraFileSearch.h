#pragma once
// The search of a folder tree for camera data files (".qm2", ".qm3").
#include <string>
#include <vector>

struct CameraFileSearchLimits {
    // The search stops once names holds more than this many names.
    int Names = 5000;
    // ... or once this many folders were opened, so a huge tree ends too.
    int Folders = 100000;
};

// Appends the full name of every camera file below folder to names, depth
// first. Symbolic links to folders are not followed, so a link loop cannot
// recur; folders that cannot be read are skipped. Returns names' size.
int FindCameraFiles(const std::string& folder, std::vector<std::string>& names, CameraFileSearchLimits limits = {});

// True for a name ending in ".qm2" or ".qm3" in any case.
bool IsCameraFileName(const std::string& name);
