#include "shell/AboutForm.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "view/DesktopOpen.h"
#include "view/WindowRegistry.h"

TAboutForm* AboutForm = nullptr;

const char* const TAboutForm::WebPage = "https://braqcam.example/";
const char* const TAboutForm::MailAddress = "mailto:support@braqcam.example";

namespace {

const char kKeySequence[] = "ZEBU";
int g_keyPosition = 0;

std::string Text(int id) { return LanguageText(id); }

QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y, int w, int h)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, w, h);
    return label;
}

void SetColour(QLabel* label, int r, int g, int b)
{
    label->setStyleSheet(QString("color: rgb(%1,%2,%3);").arg(r).arg(g).arg(b));
}

}  // namespace

TAboutForm::TAboutForm()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(620, 257);
    ClientPanel = new QFrame(this);
    ClientPanel->setGeometry(0, 0, 620, 257);
    ClientPanel->setAutoFillBackground(true);
    QPalette pal = ClientPanel->palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 255));
    ClientPanel->setPalette(pal);

    Label2 = MakeLabel(ClientPanel, "QUIRN", 24, 16, 300, 48);
    QFont big = Label2->font();
    big.setPointSize(28);
    big.setBold(true);
    Label2->setFont(big);
    Label1 = MakeLabel(ClientPanel, "Thermal imaging", 24, 64, 300, 16);
    // Designed texts, shown until the language is applied after the splash.
    Rem1Label = MakeLabel(ClientPanel, "Software for BRAQcam thermal-imaging cameras", 24, 96, 572, 16);
    Rem2Label = MakeLabel(ClientPanel, "Thermograms, sequences, measurement and analysis", 24, 114, 572, 16);
    Rem3Label = MakeLabel(ClientPanel, "Cameras over the network, USB and serial lines", 24, 132, 572, 16);
    VersionLabel = MakeLabel(ClientPanel, "", 360, 24, 236, 16);
    VersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DateTimeLabel = MakeLabel(ClientPanel, "", 360, 44, 236, 16);
    DateTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WWWLabel = MakeLabel(ClientPanel, "www.braqcam.example", 24, 156, 280, 16);
    EMailLabel = MakeLabel(ClientPanel, "support@braqcam.example", 316, 156, 280, 16);
    for (QLabel* link : {WWWLabel, EMailLabel}) {
        link->setCursor(Qt::PointingHandCursor);
        SetColour(link, 0, 255, 255);
    }
    CommentLabel = MakeLabel(ClientPanel, "", 24, 180, 572, 16);
    CGauge = new QProgressBar(ClientPanel);
    CGauge->setGeometry(24, 200, 572, 14);
    CGauge->setRange(0, 100);
    CGauge->setTextVisible(false);
    CLabel = MakeLabel(ClientPanel, "Copyright BRAQcam. All rights reserved.", 148, 236, 325, 13);
    CLabel->setAlignment(Qt::AlignCenter);
    ExitBtn = new QPushButton("X", ClientPanel);
    // Escape closes the plain box through it; the splash hides it.
    ExitBtn->setObjectName("ExitBtn");
    ExitBtn->setGeometry(590, 6, 22, 20);
    Bind(ExitBtn, &QPushButton::clicked, this, [this](bool) { ExitBtnClick(); });

    // Dragging by the background or any label; hovering colours the links.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ClientPanel, Label1, Label2, Rem1Label, Rem2Label, Rem3Label, DateTimeLabel,
                                         VersionLabel, CommentLabel, CLabel, WWWLabel, EMailLabel}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
}

void TAboutForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::About, this, [this] { ApplyLanguage(); });
    StartDone = false;
    StepsEnabled = true;
    TickCount = 0;
    ExitMode = false;
    Dragging = false;
    FollowShape();
}

void TAboutForm::FollowShape()
{
    // The body down to above the bottom strip, and the strip around CLabel,
    // at the size the window has now: a longer language widens the window
    // and moves the close button right, and a shape of the designed width
    // would cut the button off and leave the splash without a way out.
    QRect c = CLabel->geometry();
    int l = c.left(), t = c.top(), w = c.width(), h = c.height();
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, width(), t - 3 - 8), 12, 12);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(l - 8, t - 3, w + 24, h + 8), 6, 6);
    QRegion region(body.toFillPolygon().toPolygon());
    region += QRegion(strip.toFillPolygon().toPolygon());
    setMask(region);
}

void TAboutForm::resizeEvent(QResizeEvent* e)
{
    TForm::resizeEvent(e);
    // The panel behind the labels spans the window at every width.
    ClientPanel->resize(std::max(ClientPanel->width(), width()), ClientPanel->height());
    FollowShape();
}

void TAboutForm::FormShow()
{
    bool plain = StartDone && !ExitMode;
    ExitBtn->setVisible(plain);
    CGauge->setVisible(!plain);
    CGauge->setValue(0);
    CommentLabel->setText(QString::fromStdString(Text(ExitMode ? 704029 : StartDone ? 704059 : 704019)));
    VersionLabel->setText(QString::fromStdString(Text(703019) + "  " + std::to_string(GetVersionPart(0)) + "." +
                                                 std::to_string(GetVersionPart(1)) + "." +
                                                 std::to_string(GetVersionPart(2))));
    Step = 0;
    TickCount = 0;
    TPoint screen = Services().System().ScreenSize();
    move(std::max(0, (screen.x - width()) / 2), std::max(0, (screen.y - height()) / 2));
    setFocus();
}

void TAboutForm::ApplyLanguage()
{
    SetCaption(Text(700005));
    Rem1Label->setText(QString::fromStdString(Text(701015)));
    Rem2Label->setText(QString::fromStdString(Text(701025)));
    Rem3Label->setText(QString::fromStdString(Text(701035)));
    WWWLabel->setText(QString::fromStdString(Text(701055)));
    WWWLabel->setToolTip(QString::fromStdString(Text(701056)));
    EMailLabel->setText(QString::fromStdString(Text(701065)));
    EMailLabel->setToolTip(QString::fromStdString(Text(701066)));
    CLabel->setText(QString::fromStdString(Text(701075)));
    ExitBtn->setToolTip(QString::fromStdString(Text(702014)));
}

void TAboutForm::Refresh()
{
    WriteLog("AboutForm->Refresh()");
    DateTimeLabel->setText(QString::fromStdString(DateTimeToText(Now(), 0)));
    bool stepNow = TickCount % 5 == 0 && StepsEnabled;
    if (!StartDone) {
        if (stepNow) {
            switch (Step) {
            case 0:
                CommentLabel->setText(QString::fromStdString(Text(704039)));
                Step = 1;
                break;
            case 1:
                CommentLabel->setText(QString::fromStdString(Text(704049)));
                LoadSettings(SettingsFileName());
                Step = 2;
                break;
            default:
                CommentLabel->setText(QString::fromStdString(Text(704059)));
                StartDone = true;
                Close();
                break;
            }
        }
    } else if (ExitMode) {
        if (stepNow) {
            switch (Step) {
            case 0:
                CommentLabel->setText(QString::fromStdString(Text(704069)));
                Step = 1;
                break;
            case 1:
                CommentLabel->setText(QString::fromStdString(Text(704079)));
                if (Preferences.GeneralPrefs.SaveOnExit) SaveSettings(SettingsFileName());
                Step = 2;
                break;
            default:
                CommentLabel->setText(QString::fromStdString(Text(704089)));
                Close();
                break;
            }
        }
    }
    if ((ExitMode || !StartDone) && StepsEnabled) CGauge->setValue(std::min(TickCount * 10, 100));
    ++TickCount;
}

void TAboutForm::LoadSettings(const std::string& fileName)
{
    StepsEnabled = false;
    // The settings live in the user folder, which a first start finds empty:
    // only a file that exists and cannot be read is worth a message.
    bool exists = FileExists(fileName);
    bool cutShort = false;
    bool ok = Preferences.LoadFromFile(fileName, &cutShort);
    if (cutShort)
        Services().Messages().MessageBox(Text(705039), "QUIRN", MB_OK | MB_ICONEXCLAMATION);
    else if (!ok && exists)
        Services().Messages().MessageBox(Text(705019), "QUIRN", MB_OK | MB_ICONSTOP);
    StepsEnabled = true;
}

void TAboutForm::SaveSettings(const std::string& fileName)
{
    StepsEnabled = false;
    bool ok = Preferences.SaveToFile(fileName);
    if (!ok) Services().Messages().MessageBox(Text(705029), "QUIRN", MB_OK | MB_ICONSTOP);
    StepsEnabled = true;
}

void TAboutForm::WWWLabelClick() { OpenUrlOrTell(WebPage); }

void TAboutForm::EMailLabelClick() { OpenUrlOrTell(MailAddress); }

void TAboutForm::FormKeyPress(char key)
{
    if (key == kKeySequence[g_keyPosition])
        ++g_keyPosition;
    else
        g_keyPosition = 0;
    if (g_keyPosition == 4) {
        g_keyPosition = 0;
        Services().Messages().MessageBox(
            "QUIRN " + GetVersionText() + " for Linux.\nWritten for the users of BRAQcam cameras.",
            "Informacje o autorze", MB_OK | MB_ICONINFORMATION);
    }
}

void TAboutForm::keyPressEvent(QKeyEvent* e)
{
    QByteArray text = e->text().toLatin1();
    if (text.size() == 1) RunGuarded([&] { FormKeyPress(text[0]); });
    TForm::keyPressEvent(e);
}

void TAboutForm::HoverOver(QObject* control)
{
    if (control == WWWLabel) {
        SetColour(WWWLabel, 255, 0, 0);
        SetColour(EMailLabel, 0, 255, 255);
    } else if (control == EMailLabel) {
        SetColour(EMailLabel, 255, 0, 0);
        SetColour(WWWLabel, 0, 255, 255);
    } else {
        SetColour(WWWLabel, 0, 255, 255);
        SetColour(EMailLabel, 0, 255, 255);
    }
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) break;
        if (watched == WWWLabel) {
            RunGuarded([this] { WWWLabelClick(); });
            return true;
        }
        if (watched == EMailLabel) {
            RunGuarded([this] { EMailLabelClick(); });
            return true;
        }
        QPoint g = m->globalPosition().toPoint();
        DragOrigin = {g.x(), g.y()};
        DragWindowOrigin = {x(), y()};
        Dragging = true;
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        HoverOver(watched);
        if (Dragging) {
            QPoint g = m->globalPosition().toPoint();
            move(DragWindowOrigin.x + g.x() - DragOrigin.x, DragWindowOrigin.y + g.y() - DragOrigin.y);
        }
        return Dragging;
    }
    case QEvent::MouseButtonRelease:
        if (Dragging) {
            Dragging = false;
            return true;
        }
        break;
    default: break;
    }
    return TForm::eventFilter(watched, e);
}
