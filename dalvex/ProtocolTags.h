/*
 * Defines the protocol's tag ids once, as a list macro that takes another macro and applies it to
 * each name and value pair. The list is expanded in two places: here into typed constants in
 * DvxTag, and in the lookup source into the table behind DvxTagName and DvxTagCount, so that a new
 * row reaches both at once. Two further constants are written by hand after the expansion and take
 * no part in the table. The lookup is a binary search, so the order of the rows is a working
 * requirement; it is checked where the table is compiled, not in this header.
 */
#pragma once
// The camera module protocol's vocabulary: every tag id of its messages, in
// ascending order, in this one list. Top byte 0x70/0x71 leaf values, 0x78
// orders without body, 0x80000000 the general container, 0xF0/0xF1 message
// containers (and a few leaves that carry the container bit), 0xF8/0xFF
// orders with body, 0xFFF00000 and 0xFFFFx000 answers.
//
// The constants live in namespace DvxTag (DvxTag::DEVICEINFO, ...), apart
// from the data model's own vocabulary, which reuses some of these names for
// other ids.
#include <cstdint>

// A new row goes where its number belongs, not beside related names: DS_TFPA_MIN at 0x70183100
// stands near the top, while DS_TFPA at 0xF0180100 comes after CONTAINER because its top bit is
// set. The comparison is unsigned; as signed numbers, 0x80000000 and up would sort before
// 0x70100100. A repeated or misplaced value stops the build at the order check, a changed number
// of rows at the count of 197. A // comment inside the list would swallow the rows after it, since
// lines ending in a backslash are joined before comments are removed.
#define DALVEX_TAG_LIST(X)               \
    X(DI_DEVICETYPE, 0x70100100u)        \
    X(DI_DEVICESERIAL, 0x70100200u)      \
    X(DI_FPASERIAL, 0x70100300u)         \
    X(DI_DEVICEVER, 0x70100400u)         \
    X(DI_FPGAVER, 0x70100500u)           \
    X(DI_SOFTVER, 0x70100600u)           \
    X(DI_MANUFACT, 0x70100700u)          \
    X(DI_MACADDRESS, 0x70100800u)        \
    X(POWERSTATE, 0x70120000u)           \
    X(PS_MODE, 0x70120100u)              \
    X(DS_SCYCLES, 0x70182100u)           \
    X(DS_WORKTIME, 0x70182200u)          \
    X(DS_PCOUNTER, 0x70182300u)          \
    X(DS_TFPA_MIN, 0x70183100u)          \
    X(DS_TFPA_MAX, 0x70183200u)          \
    X(DS_TSHT_MIN, 0x70183300u)          \
    X(DS_TSHT_MAX, 0x70183400u)          \
    X(DS_TFPAPCB_MIN, 0x70183500u)       \
    X(DS_TFPAPCB_MAX, 0x70183600u)       \
    X(DS_TDETPCB_MIN, 0x70183700u)       \
    X(DS_TDETPCB_MAX, 0x70183800u)       \
    X(DS_TCPUPCB_MIN, 0x70183900u)       \
    X(DS_TCPUPCB_MAX, 0x70183A00u)       \
    X(VP_GAIN, 0x70200100u)              \
    X(VP_OFFSET, 0x70200200u)            \
    X(VP_AUTO, 0x70200300u)              \
    X(VP_SHOWREGION, 0x70200400u)        \
    X(VP_CONTRASTLIMITS, 0x70200900u)    \
    X(VP_BINS, 0x70200910u)              \
    X(VP_CLMIN, 0x70200920u)             \
    X(VP_CLMAX, 0x70200930u)             \
    X(VP_TIMEFILTER, 0x70200940u)        \
    X(VP_GAMMA, 0x70200A10u)             \
    X(VP_LIMIT, 0x70200A20u)             \
    X(IP_FLIP, 0x70300100u)              \
    X(IP_ZOOM, 0x70300200u)              \
    X(IP_PALETTE, 0x70300300u)           \
    X(IP_REVERSE, 0x70300400u)           \
    X(NP_PERIOD, 0x70400100u)            \
    X(NP_METHOD, 0x70400200u)            \
    X(DM_TYPE, 0x70500100u)              \
    X(DM_INDEX, 0x70500200u)             \
    X(FCS_DATA, 0x70590100u)             \
    X(FP_VFID, 0x70600100u)              \
    X(FP_VSKIM, 0x70600200u)             \
    X(FP_ASKIM, 0x70600280u)             \
    X(FP_MODE, 0x70600300u)              \
    X(IF_VIDEO, 0x70700100u)             \
    X(IF_SYNCMODE, 0x70700180u)          \
    X(IF_USBENABLED, 0x70700200u)        \
    X(IF_ETHENABLED, 0x70700300u)        \
    X(IF_DHCPON, 0x70700400u)            \
    X(IF_IPADDRESS, 0x70700500u)         \
    X(IF_IPMASK, 0x70700580u)            \
    X(IF_IPGATEWAY, 0x707005C0u)         \
    X(IF_IPPORT, 0x70700600u)            \
    X(IF_BAUDRATE, 0x70700700u)          \
    X(IF_FRAMERATE, 0x70700800u)         \
    X(BP_TABLE, 0x70800100u)             \
    X(NT_DATA, 0x70900100u)              \
    X(TX_INDEX, 0x70A00100u)             \
    X(TX_X, 0x70A00200u)                 \
    X(TX_Y, 0x70A00300u)                 \
    X(TX_FONT, 0x70A00400u)              \
    X(TX_COLOR, 0x70A00500u)             \
    X(TX_VISIBLE, 0x70A00600u)           \
    X(TX_STRING, 0x70A00700u)            \
    X(GC_INDEX, 0x70B00100u)             \
    X(GC_X, 0x70B00200u)                 \
    X(GC_Y, 0x70B00300u)                 \
    X(GC_COLOR, 0x70B00400u)             \
    X(GC_VISIBLE, 0x70B00500u)           \
    X(GCS_INDEX, 0x70C00100u)            \
    X(GCS_WIDTH, 0x70C00200u)            \
    X(GCS_HEIGHT, 0x70C00300u)           \
    X(GCS_ANCHORX, 0x70C00400u)          \
    X(GCS_ANCHORY, 0x70C00500u)          \
    X(GCS_IMAGEDATA, 0x70C01000u)        \
    X(SN_INDEX, 0x70C80100u)             \
    X(SN_WIDTH, 0x70C80200u)             \
    X(SN_HEIGHT, 0x70C80300u)            \
    X(SN_STARTUP, 0x70C80800u)           \
    X(SN_DATA, 0x70C81000u)              \
    X(PT_INDEX, 0x70CC0100u)             \
    X(PT_DATA, 0x70CC0400u)              \
    X(RI_DATA, 0x70D01000u)              \
    X(NI_DATA, 0x70D11000u)              \
    X(IM_TYPE, 0x70D40100u)              \
    X(IM_DATA, 0x70D41000u)              \
    X(WS_SELECT, 0x70D80100u)            \
    X(TID_SDSP_COUNT, 0x70DC0100u)       \
    X(TID_SDSP_PERIOD, 0x70DC0200u)      \
    X(FW_DATA, 0x70E80100u)              \
    X(FIRMWAREUPGRADED, 0x70E80200u)     \
    X(NUCDONE, 0x70F00100u)              \
    X(SHUTTEROPEN, 0x70F00200u)          \
    X(SHUTTERCLOSED, 0x70F00300u)        \
    X(LIVESTARTED, 0x70F00800u)          \
    X(LIVESTOPPED, 0x70F00900u)          \
    X(TID_TIMEPARAMS_DATA, 0x71F00100u)  \
    X(ORD_NONE, 0x78000000u)             \
    X(ORD_MAKENUC, 0x78100100u)          \
    X(ORD_SHUTTEROPEN, 0x78100200u)      \
    X(ORD_SHUTTERCLOSE, 0x78100300u)     \
    X(CONTAINER, 0x80000000u)            \
    X(DEVICEINFO, 0xF0100000u)           \
    X(DEVICESTATE, 0xF0180000u)          \
    X(DS_TFPA, 0xF0180100u)              \
    X(DS_TSHT, 0xF0180200u)              \
    X(DS_TFPAPCB, 0xF0180800u)           \
    X(DS_TDETPCB, 0xF0180900u)           \
    X(DS_TCPUPCB, 0xF0180A00u)           \
    X(DS_VSKIMCUR, 0xF0180B00u)          \
    X(VIEWPARAMS, 0xF0200000u)           \
    X(IMAGEPARAMS, 0xF0300000u)          \
    X(NUCPARAMS, 0xF0400000u)            \
    X(DISPLAYMODE, 0xF0500000u)          \
    X(FOCUSPARAMS, 0xF0580000u)          \
    X(FSP_FOV, 0xF0580100u)              \
    X(FSP_NUC, 0xF0580200u)              \
    X(FSP_TYPE, 0xF0580300u)             \
    X(FSP_POSITION, 0xF0580400u)         \
    X(FOCUSDATA, 0xF0590000u)            \
    X(FPAPARAMS, 0xF0600000u)            \
    X(INTERFACES, 0xF0700000u)           \
    X(BADPIXELS, 0xF0800000u)            \
    X(NUCTABLE, 0xF0900000u)             \
    X(TEXTOBJECT, 0xF0A00000u)           \
    X(GRAPHICOBJECT, 0xF0B00000u)        \
    X(GRAPHICS, 0xF0C00000u)             \
    X(SCREEN, 0xF0C80000u)               \
    X(PALETTE, 0xF0CC0000u)              \
    X(RAWIMAGE, 0xF0D00000u)             \
    X(RECT_LEFT, 0xF0D00100u)            \
    X(RECT_TOP, 0xF0D00200u)             \
    X(RECT_WIDTH, 0xF0D00300u)           \
    X(RECT_HEIGHT, 0xF0D00400u)          \
    X(NC2IMAGE, 0xF0D10000u)             \
    X(IMAGE, 0xF0D40000u)                \
    X(WRITESETTINGS, 0xF0D80000u)        \
    X(TID_SDSAVEPARAMS, 0xF0DC0000u)     \
    X(FIRMWARE, 0xF0E80000u)             \
    X(IMAGESLIST, 0xF0ED0000u)           \
    X(IMAGEINFO, 0xF0ED1000u)            \
    X(IMI_INDEX, 0xF0ED1100u)            \
    X(IMI_DATETIME, 0xF0ED1200u)         \
    X(STOREDIMAGE, 0xF0ED4000u)          \
    X(TID_TIMEPARAMS, 0xF1000000u)       \
    X(ORD_WRITESETTINGS, 0xF8100800u)    \
    X(ORD_GETDEVICEINFO, 0xF8110000u)    \
    X(ORD_GETDEVICESTATE, 0xF8118000u)   \
    X(ORD_GETPOWERSTATE, 0xF8130000u)    \
    X(ORD_SETPOWERSTATE, 0xF8140000u)    \
    X(ORD_GETVIEWPARAMS, 0xF8210000u)    \
    X(ORD_SETVIEWPARAMS, 0xF8220000u)    \
    X(ORD_GETIMAGEPARAMS, 0xF8310000u)   \
    X(ORD_SETIMAGEPARAMS, 0xF8320000u)   \
    X(ORD_GETNUCPARAMS, 0xF8410000u)     \
    X(ORD_SETNUCPARAMS, 0xF8420000u)     \
    X(ORD_GETDISPLAYMODE, 0xF8510000u)   \
    X(ORD_SETDISPLAYMODE, 0xF8520000u)   \
    X(ORD_GETFOCUSPARAMS, 0xF8580000u)   \
    X(ORD_SETFOCUSPARAMS, 0xF8590000u)   \
    X(ORD_GETFPAPARAMS, 0xF8610000u)     \
    X(ORD_SETFPAPARAMS, 0xF8620000u)     \
    X(TID_ORD_SETTIME, 0xF8690000u)      \
    X(ORD_GETINTERFACES, 0xF8710000u)    \
    X(ORD_SETINTERFACES, 0xF8720000u)    \
    X(ORD_GETBADPIXELS, 0xF8810000u)     \
    X(ORD_SETBADPIXELS, 0xF8820000u)     \
    X(ORD_GETNUCTABLE, 0xF8910000u)      \
    X(ORD_SETNUCTABLE, 0xF8920000u)      \
    X(ORD_GETTEXTOBJECT, 0xF8A10000u)    \
    X(ORD_SETTEXTOBJECT, 0xF8A20000u)    \
    X(ORD_GETGRAPHICOBJECT, 0xF8B10000u) \
    X(ORD_SETGRAPHICOBJECT, 0xF8B20000u) \
    X(ORD_GETGRAPHICS, 0xF8C10000u)      \
    X(ORD_SETGRAPHICS, 0xF8C20000u)      \
    X(ORD_GETSCREEN, 0xF8C80000u)        \
    X(ORD_SETSCREEN, 0xF8C90000u)        \
    X(ORD_GETPALETTE, 0xF8CC0000u)       \
    X(ORD_SETPALETTE, 0xF8CD0000u)       \
    X(ORD_GETRAWIMAGE, 0xF8D10000u)      \
    X(ORD_GETIMAGESLIST, 0xF8D80000u)    \
    X(ORD_GETSTOREDIMAGE, 0xF8D90000u)   \
    X(ORD_STORECURRENT, 0xF8DA0000u)     \
    X(ORD_DISPLAYSTORED, 0xF8DB0000u)    \
    X(ORD_LIVESTART, 0xF8E10000u)        \
    X(ORD_LIVESTOP, 0xF8E20000u)         \
    X(ORD_SDSAVESTART, 0xF8F10000u)      \
    X(ORD_SDSAVESTOP, 0xF8F20000u)       \
    X(ORD_SETFIRMWARE, 0xFF010000u)      \
    X(ORD_UPGRADEFIRMWARE, 0xFF080000u)  \
    X(ACK, 0xFFF00000u)                  \
    X(NO_ACK, 0xFFFF0000u)               \
    X(FRAME_ERROR, 0xFFFF1000u)          \
    X(DEVICE_ERROR, 0xFFFF2000u)

namespace DvxTag {
// Turns a row into one constant, so X(ACK, 0xFFF00000u) becomes a constexpr ACK that can serve as
// a case label or in a static_assert. A constexpr variable at namespace scope has internal
// linkage, which lets many sources include the header without clashing definitions. A name used
// twice fails here as a redefinition, while a value used twice passes and is caught by the order
// check over the table. The name is an ordinary token here: a macro of the same name from an
// earlier include would replace it, whereas the table turns the spelling into text untouched.
#define DALVEX_TAG_CONSTANT(name, value) constexpr std::uint32_t name = value;
// No semicolon follows, as each row brings its own. The helper macro is undefined right after, so
// that it does not leak into the including sources; DALVEX_TAG_LIST itself has to stay defined,
// since the name table is built from it later. Expanding inside DvxTag keeps short names such as
// IMAGE, SCREEN or ACK out of the global scope, so code outside writes DvxTag::ACK.
DALVEX_TAG_LIST(DALVEX_TAG_CONSTANT)
#undef DALVEX_TAG_CONSTANT

// Children that the protocol uses without a name of their own.
constexpr std::uint32_t VIEW_REGIONMASK = 0x70200700u;  // region mask of VIEWPARAMS
// Neither this id nor VIEW_REGIONMASK has a row in the list, so DvxTagName answers "(unknown)" for
// both and DvxTagCount leaves them out. For 0x70D40200 the search stops at IM_DATA, 0x70D41000,
// the first id not below it, and the test for equality fails; 0x70200700 stops at
// VP_CONTRASTLIMITS, 0x70200900, in the same way. Code that has to recognise them must compare
// with the constants instead of relying on the name. Giving one a row under the same name would
// define its constant twice, so its line here has to go at that moment, and the count of 197 has
// to rise.
constexpr std::uint32_t IM_ATTRIBUTE = 0x70D40200u;     // extra word of RAWIMAGE and IMAGE
}  // namespace DvxTag

// The name of a protocol tag id, "(unknown)" for any other value. A static text.
const char* DvxTagName(std::uint32_t tag);
// Number of named ids.
int DvxTagCount();
