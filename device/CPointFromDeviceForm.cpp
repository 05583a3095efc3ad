/*
 * Runs the measurement as a state machine that moves at most one step per timer tick. Steps 1 and
 * 3 follow a shutter order and empty the frame ring, steps 2 and 4 wait until enough frames have
 * come and average them, and the last step closes the dialog. Frames arrive through ProcessFrame,
 * which is hooked into the camera window while the form is shown and fills the ring in the
 * averaging steps only. PassCount picks the array slot being measured and tells RefreshGrid which
 * passes have results.
 */
#include "device/CPointFromDeviceForm.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

#include "camera/QM2ConnectForm.h"
#include "core/tags/Tags.h"
#include "core/text/NumberFormat.h"

TCPointFromDeviceForm* CPointFromDeviceForm = nullptr;

namespace {

// Indexed by Step, so the order must match the cases in Timer1Timer.
const char* const kStepTexts[] = {"Ustalanie trybu pracy", "Zamykanie klapki", "Pobieranie danych",
                                  "Otwieranie klapki",     "Pobieranie danych", "Kończenie pomiaru"};

void Order(std::uint32_t order)
{
    // Without a camera window the order is dropped silently.
    if (QM2ConnectForm) QM2ConnectForm->SendOrder(order);
}

}  // namespace

TCPointFromDeviceForm::TCPointFromDeviceForm()
{
    setObjectName("CPointFromDeviceForm");
    SetCaption("CPointFromDeviceForm");
    StringGrid1 = new QTableWidget(7, 4, this);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setMinimumSize(420, 230);
    InfoPanel = new QLabel(this);
    QFont bold = InfoPanel->font();
    bold.setBold(true);
    InfoPanel->setFont(bold);
    InfoPanel->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    layout->addWidget(InfoPanel);
    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    // The timer runs from construction on; Timer1Timer ignores its ticks while the form is hidden.
    Timer1.SetEnabled(true);
}

void TCPointFromDeviceForm::Connect(bool on)
{
    // The hand-over captures this, so it must be cleared before the form goes away; FormClose and
    // FormDestroy both do so.
    if (!QM2ConnectForm) return;
    if (on)
        QM2ConnectForm->HandOvers.CalibPointProcessFrame = [this](const VFrame& f) { return ProcessFrame(f); };
    else
        QM2ConnectForm->HandOvers.CalibPointProcessFrame = nullptr;
}

void TCPointFromDeviceForm::FormShow()
{
    if (QM2ConnectForm) QM2ConnectForm->SendPlainDataMode(0);
    // With PassCount at zero, means left from an earlier showing are displayed as "---" and later
    // overwritten.
    FrameCount = PassCount = TickCount = 0;
    const char* rows[] = {"Shutter", "BlackBody", "Difference", "TSht [°C]", "TOpt [°C]", "TCas [°C]"};
    for (int r = 0; r < 6; ++r) StringGrid1->setItem(r + 1, 0, new QTableWidgetItem(rows[r]));
    for (int c = 1; c <= Passes; ++c) StringGrid1->setItem(0, c, new QTableWidgetItem(QString::number(c)));
    Step = 0;
    RefreshGrid();
    Connect(true);
}

void TCPointFromDeviceForm::FormClose(TCloseAction&) { Connect(false); }

void TCPointFromDeviceForm::FormDestroy() { Connect(false); }

void TCPointFromDeviceForm::RefreshGrid()
{
    for (int r = 0; r < Passes; ++r) {
        std::string cells[6];
        if (r < PassCount) {
            cells[0] = std::to_string(ShutterMeans[r]);
            cells[1] = std::to_string(BlackBodyMeans[r]);
            cells[2] = std::to_string(BlackBodyMeans[r] - ShutterMeans[r]);
            cells[3] = FloatToText(TShtMeans[r], 2);
            cells[4] = FloatToText(TOptMeans[r], 2);
            cells[5] = FloatToText(TCasMeans[r], 2);
        } else {
            std::fill(std::begin(cells), std::end(cells), "---");
        }
        // Pass r fills column r + 1, since column 0 holds the labels. The table owns its items and
        // deletes the one replaced, so a new item per refresh does not leak.
        for (int i = 0; i < 6; ++i) StringGrid1->setItem(i + 1, r + 1, new QTableWidgetItem(QString::fromStdString(cells[i])));
    }
    InfoPanel->setText(QString::fromUtf8(kStepTexts[std::min<int>(Step, 5)]));
}

bool TCPointFromDeviceForm::ProcessFrame(const VFrame& frame)
{
    if (!isVisible() || (Step != 2 && Step != 4)) return false;
    // A ring of slots: once full, it holds the latest frames of the step.
    Frames[FrameCount % FrameSlots] = frame;
    ++FrameCount;
    return true;
}

int TCPointFromDeviceForm::StoredFrames() const { return std::min(FrameCount, FrameSlots); }

int TCPointFromDeviceForm::MeanCentreSignal() const
{
    long long total = 0;
    int counted = 0;
    for (int i = 0; i < StoredFrames(); ++i) {
        const VFrame& f = Frames[i];
        // The window runs from cx - 8 to cx + 7, and likewise in y.
        const int cx = (f.Left + f.Right) / 2, cy = (f.Top + f.Bottom) / 2;
        long long sum = 0;
        int n = 0;
        for (int y = cy - 8; y < cy + 8; ++y)
            for (int x = cx - 8; x < cx + 8; ++x) {
                bool ok = false;
                const std::uint16_t v = f.GetPixel(x, y, ok);
                if (ok) {
                    sum += v;
                    ++n;
                }
            }
        if (n == 0) continue;
        // Whole-number division drops the fraction here and again in the final mean, so the result
        // can lie slightly below the exact one.
        total += sum / n;
        ++counted;
    }
    return counted == 0 ? 0 : int(total / counted);
}

float TCPointFromDeviceForm::MeanOf(double VFrame::*field) const
{
    const int n = StoredFrames();
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += Frames[i].*field;
    return n == 0 ? 0.0f : float(sum / n);
}

float TCPointFromDeviceForm::MeanFrameTSht() const { return MeanOf(&VFrame::TSht); }
float TCPointFromDeviceForm::MeanFrameTOpt() const { return MeanOf(&VFrame::TOpt); }
float TCPointFromDeviceForm::MeanFrameTCas() const { return MeanOf(&VFrame::TCas); }

void TCPointFromDeviceForm::Timer1Timer()
{
    if (!isVisible()) return;
    switch (Step) {
    case 0:
        // TickCount rises at the end of each tick, so the first order goes out on the sixth
        // visible tick.
        if (TickCount >= 5) {
            Order(Tag::ORD_SHUTTERCLOSE);
            Step = 1;
        }
        break;
    case 1:
        // Frames counted before this tick are forgotten, which leaves the shutter one timer
        // interval to move before averaging starts.
        FrameCount = 0;
        Step = 2;
        break;
    case 2:
        // With exactly 21 frames the last five have overwritten the first five slots, so frames 6
        // to 21 are averaged.
        if (FrameCount >= FramesPerStep) {
            ShutterMeans[PassCount] = MeanCentreSignal();
            // Temperatures are taken only in the closed-shutter half of a pass; the black-body
            // half adds just its signal.
            TShtMeans[PassCount] = MeanFrameTSht();
            TOptMeans[PassCount] = MeanFrameTOpt();
            TCasMeans[PassCount] = MeanFrameTCas();
            Order(Tag::ORD_SHUTTEROPEN);
            Step = 3;
        }
        break;
    case 3:
        FrameCount = 0;
        Step = 4;
        break;
    case 4:
        if (FrameCount >= FramesPerStep) {
            BlackBodyMeans[PassCount] = MeanCentreSignal();
            // PassCount is raised only once both halves are stored, so the grid never shows a
            // half-measured pass.
            if (++PassCount == Passes) {
                int difference = 0;
                float tsht = 0, topt = 0, tcas = 0;
                for (int r = 0; r < Passes; ++r) {
                    difference += BlackBodyMeans[r] - ShutterMeans[r];
                    tsht += TShtMeans[r];
                    topt += TOptMeans[r];
                    tcas += TCasMeans[r];
                }
                // Truncates toward zero: differences of 100, 101 and 101 add up to 302 and give
                // 100.
                Result.Difference = difference / Passes;
                // The factor stands for one over Passes and has to change along with it.
                Result.TSht = tsht * (1.0f / 3);
                Result.TOpt = topt * (1.0f / 3);
                Result.TCas = tcas * (1.0f / 3);
                Step = 5;
            } else {
                Order(Tag::ORD_SHUTTERCLOSE);
                Step = 1;
            }
        }
        break;
    default:
        // Reached one tick after Result was filled, so the finished grid stays visible for about a
        // second.
        SetModalResult(mrOk);
        break;
    }
    ++TickCount;
    RefreshGrid();
}
