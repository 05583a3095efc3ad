#pragma once
// The About box, which is also the start splash (loads the settings) and the
// exit splash (saves them). It has no timer of its own: the main window's
// global timer calls Refresh on every tick while it is visible.
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <string>

#include "platform/forms/Form.h"

class TAboutForm : public TForm {
public:
    TAboutForm();

    QFrame* ClientPanel;
    QLabel* Rem1Label;
    QLabel* Rem2Label;
    QLabel* Rem3Label;
    QLabel* DateTimeLabel;
    QLabel* VersionLabel;
    QProgressBar* CGauge;
    QLabel* WWWLabel;
    QLabel* EMailLabel;
    QLabel* CommentLabel;
    QLabel* CLabel;
    QPushButton* ExitBtn;
    QLabel* Label1;
    QLabel* Label2;

    int TickCount = 0;
    bool StepsEnabled = true;
    TPoint DragOrigin;
    TPoint DragWindowOrigin;
    bool Dragging = false;
    int Step = 0;
    bool StartDone = false;
    bool ExitMode = false;

    void ApplyLanguage();
    void Refresh();
    void LoadSettings(const std::string& fileName);
    void SaveSettings(const std::string& fileName);
    void WWWLabelClick();
    void EMailLabelClick();
    void ExitBtnClick() { Close(); }
    // Typed characters, for the hidden authors' message.
    void FormKeyPress(char key);

    static const char* const WebPage;
    static const char* const MailAddress;

protected:
    void FormCreate() override;
    void FormShow() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The window's shape for its present size and its strip's place.
    void FollowShape();
    void HoverOver(QObject* control);
};

extern TAboutForm* AboutForm;
