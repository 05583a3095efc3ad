// camsim: a camera on the loopback interface for trying the camera window
// without a camera.
//   camsim --model N --port P [--fps F] [--size WxH] [--pattern uniform]
//          [--delay MS] [--nuc-delay MS] [--config] [--fault NAME[=VALUE]]...
//          [--firmware-version A.B.C] [--qm4-no-ack] [--sd-files N] [--sd-error] [--recording]
//          [--bias V0 | --bias-reversed V0] [--photo empty|damaged]
// --bias: the closed shutter shows the detector bias (mean raw code 6000 at
// VSKIM = V0 volts).
// Sends 10 frames a second unless --fps says otherwise. Prints the port it
// listens on, then one line for each order received.
//   camsim --write-firmware FOLDER
// writes FOLDER/Firmware with the firmware files that match the simulator.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/tags/Tags.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamSim.h"

namespace {

// A signal handler may safely write only such a flag; main polls it and does the actual stopping.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

// The usage, with the live stream's rate when --fps is not given: to the
// error stream after a wrong argument, to the output after --help.
void Usage(std::FILE* to = stderr)
{
    // The rate comes from a default-constructed options object, so the text follows the default in
    // the header.
    std::fprintf(to,
                 "usage: camsim --model 0|5|50|60|71 --port P [--fps F] [--size WxH] [--pattern gradient|uniform]\n"
                 "              [--delay MS] [--nuc-delay MS] [--config] [--fault NAME[=VALUE]]...\n"
                 "              [--firmware-version A.B.C] [--qm4-no-ack] [--sd-files N] [--sd-error] [--recording]\n"
                 "       camsim --write-firmware FOLDER\n"
                 "       camsim --help\n"
                 "--fps:  frames a second of the live stream, %g unless given\n"
                 "faults: split=N coalesce bad-length=N silent=ORDERHEX stall close-on=ORDERHEX\n"
                 "        udp-drop=INDEX udp-duplicate udp-reorder udp-fragment-first udp-oversize-count\n"
                 "        udp-oversize-datagram udp-foreign\n"
                 "bias:   --bias V0 | --bias-reversed V0 (closed-shutter mean 6000 at VSKIM = V0)\n"
                 "raw frames of a flat field with planted defects: --flat-field 0|1|odd (odd: one NUC pixel too many)\n"
                 "a faulty photo camera: --photo empty|damaged\n",
                 VCamSimOptions().Fps);
}

// Sets the one member the name stands for and leaves the others, so repeated --fault arguments add
// up. False means an unknown name; a missing or unreadable number counts as 0.
bool ParseFault(const std::string& text, VCamFaults& f)
{
    const std::size_t eq = text.find('=');
    // Without an equals sign eq is npos, and the substring is the whole text.
    const std::string name = text.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
    // Orders are read as hexadecimal and everything else as decimal: silent=16 gives order 22,
    // split=16 gives 16 bytes.
    const unsigned long number = std::strtoul(value.c_str(), nullptr, name == "silent" || name == "close-on" ? 16 : 10);
    if (name == "split")
        f.SplitBytes = number;
    else if (name == "coalesce")
        f.Coalesce = true;
    else if (name == "bad-length")
        f.BadLength = std::uint32_t(number);
    else if (name == "silent")
        f.SilentOrders.insert(std::uint32_t(number));
    else if (name == "stall")
        f.Stall = true;
    else if (name == "close-on")
        f.CloseOnOrder = std::uint32_t(number);
    else if (name == "udp-drop")
        f.DropFragment = int(number);
    else if (name == "udp-duplicate")
        f.Duplicate = true;
    else if (name == "udp-reorder")
        f.Reorder = true;
    else if (name == "udp-fragment-first")
        f.FragmentBeforeHead = true;
    else if (name == "udp-oversize-count")
        f.OversizeCount = true;
    else if (name == "udp-oversize-datagram")
        f.OversizeDatagram = true;
    else if (name == "udp-foreign")
        f.ForeignSender = true;
    else
        return false;
    return true;
}

}  // namespace

// Exits with 0 after a signal, --help or written firmware, with 1 when the start or the writing
// fails, and with 2 for wrong arguments.
int main(int argc, char** argv)
{
    VCamSimOptions options;
    VCamFaults faults;
    // Port 0 is a valid request for a free port and also the default, so a separate flag has to
    // tell whether --port was given.
    bool havePort = false;
    bool refuseQM4 = false, sdError = false, recording = false;
    // -1 means the option was not given, since 0 files is a count one can ask for.
    int sdFiles = -1;
    std::optional<VCamBias> bias;
    std::optional<VCamFlatField> flat;
    CamPhotoFault photo = CamPhotoFault::None;
    // An option that needs a value tests hasValue before it advances k, so one at the end of the
    // line falls through to the usage. The --photo branches look ahead without advancing, and an
    // unknown photo or fault name ends at the usage as well. --help and --write-firmware act at
    // once, and arguments after them are not read.
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (arg == "--model" && hasValue)
            options.Model = std::atoi(argv[++k]);
        else if (arg == "--port" && hasValue)
            options.Port = std::atoi(argv[++k]), havePort = true;
        else if (arg == "--fps" && hasValue)
            options.Fps = std::atof(argv[++k]);
        else if (arg == "--size" && hasValue)
            std::sscanf(argv[++k], "%dx%d", &options.Width, &options.Height);
        else if (arg == "--pattern" && hasValue)
            options.Pattern = std::strcmp(argv[++k], "uniform") == 0 ? CamPattern::Uniform : CamPattern::Gradient;
        else if (arg == "--delay" && hasValue)
            options.ReplyDelayMs = std::uint32_t(std::atoi(argv[++k]));
        else if (arg == "--nuc-delay" && hasValue)
            options.NucDelayMs = std::uint32_t(std::atoi(argv[++k]));
        else if (arg == "--config")
            options.ConfigProfile = true;
        else if ((arg == "--bias" || arg == "--bias-reversed") && hasValue)
            bias = VCamBias{std::atof(argv[++k]), arg == "--bias-reversed"};
        else if (arg == "--flat-field" && hasValue)
            flat = VCamFlatField{std::atoi(argv[++k]) == 1 ? 1 : 0, true, std::strcmp(argv[k], "odd") == 0};
        else if (arg == "--photo" && hasValue && std::strcmp(argv[k + 1], "empty") == 0)
            photo = CamPhotoFault::Empty, ++k;
        else if (arg == "--photo" && hasValue && std::strcmp(argv[k + 1], "damaged") == 0)
            photo = CamPhotoFault::Damaged, ++k;
        else if (arg == "--fault" && hasValue && ParseFault(argv[++k], faults))
            continue;
        else if (arg == "--write-firmware" && hasValue)
            return CamWriteFirmwareFolder(argv[++k]) ? 0 : 1;
        else if (arg == "--firmware-version" && hasValue) {
            int major = 0, minor = 0, build = 0;
            // All three numbers are required; "2.13" yields two and is refused.
            if (std::sscanf(argv[++k], "%d.%d.%d", &major, &minor, &build) != 3) {
                Usage();
                return 2;
            }
            // Three decimal digits each for minor and build: 2.13.4 becomes 2013004. A part of
            // 1000 or more would run into the one above it.
            options.FirmwareVersion = major * 1000000 + minor * 1000 + build;
        } else if (arg == "--qm4-no-ack")
            refuseQM4 = true;
        else if (arg == "--sd-files" && hasValue)
            sdFiles = std::atoi(argv[++k]);
        else if (arg == "--sd-error")
            sdError = true;
        else if (arg == "--recording")
            recording = true;
        else if (arg == "--help") {
            Usage(stdout);
            return 0;
        } else {
            Usage();
            return 2;
        }
    }
    // Checked after the loop because the options may come in any order.
    if (!havePort || options.Port < 0 || options.Port > 65535) {
        Usage();
        return 2;
    }
    VCamSim sim(options);
    // Set before Start, because the server thread calls it and could otherwise read it while it is
    // being assigned.
    sim.OnOrder = [](const std::string& text) {
        std::printf("order %s\n", text.c_str());
        // Output to a pipe or file is buffered in blocks; flushing lets a reader see each order as
        // it comes.
        std::fflush(stdout);
    };
    if (!sim.Start()) {
        std::fprintf(stderr, "camsim: %s\n", sim.Error().c_str());
        return 1;
    }
    sim.SetFaults(faults);
    // The server thread is already running here, so the camera is changed under the simulator's
    // lock. A client that connects very early can still meet the camera before these settings.
    sim.WithCamera([&](VCamCamera& camera) {
        camera.Firmware.RefuseQM4 = refuseQM4;
        camera.SDCard.Failing = sdError;
        // Without --sd-files the card stays as it is; a request for 5000 files is cut to 1000.
        if (sdFiles >= 0) camera.SDCard.Fill(std::min(sdFiles, 1000));
        // The start time must come from the simulator's own millisecond clock, which the camera is
        // run by.
        if (recording) camera.Recording.Start(CamNowMs());
        camera.PhotoFault = photo;
    });
    // An empty bias is passed on too and means off, whereas the flat field is set only when asked
    // for.
    sim.SetBias(bias);
    if (flat) sim.SetFlatField(flat);
    // Until this point a signal ends the process in the default way. Afterwards the loop below
    // notices the flag within about a tenth of a second.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Prints the port really bound, which differs from the option when that was 0.
    std::printf("camsim: model %d listening on 127.0.0.1:%d (TCP and UDP)\n", options.Model, sim.Port());
    std::fflush(stdout);
    while (!stopRequested) ::usleep(100000);
    // Stopped here on the main thread, since a signal handler could not do it.
    sim.Stop();
    return 0;
}
