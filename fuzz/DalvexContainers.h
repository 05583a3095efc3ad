#pragma once
// The container elements fuzz_dalvex_protocol reads, in the order its first
// input byte picks them; the seed maker writes that byte from this table.
#include <cstdint>

#include "dalvex/ProtocolTags.h"

namespace dalvex {

inline constexpr std::uint32_t kFuzzContainers[] = {
    DvxTag::DEVICEINFO,  DvxTag::DEVICESTATE, DvxTag::INTERFACES,    DvxTag::FPAPARAMS,        DvxTag::POWERSTATE,
    DvxTag::IMAGEPARAMS, DvxTag::VIEWPARAMS,  DvxTag::DISPLAYMODE,   DvxTag::FOCUSPARAMS,      DvxTag::NUCPARAMS,
    DvxTag::BADPIXELS,   DvxTag::NUCTABLE,    DvxTag::TEXTOBJECT,    DvxTag::GRAPHICOBJECT,    DvxTag::GRAPHICS,
    DvxTag::SCREEN,      DvxTag::PALETTE,     DvxTag::WRITESETTINGS, DvxTag::RAWIMAGE,         DvxTag::NC2IMAGE,
    DvxTag::IMAGE,       DvxTag::IMAGESLIST,  DvxTag::STOREDIMAGE,   DvxTag::TID_SDSAVEPARAMS,
};

}  // namespace dalvex
